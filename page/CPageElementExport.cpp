// The rows of the VP export that one element gives.
#include "page/CPageElement.h"

#include "page/CPageServices.h"

// Turns the addresses set on one element into rows of the VP export. A fixed table pairs a role
// label with the member that holds its address; the loop walks it in order, skips roles without an
// address and appends a row for each of the others. Rows are added behind what the caller's list
// already holds, so one list can gather several elements and pages.
void CPageElement::ExportVpUsage(const QString& pageName, QList<ExportVpInfo>& rows) const
{
    const struct {
        const char* role;
        const QString* field;
    } roles[] = {
        {"VP", &m_strAddress},
        {"EnVP", &m_strAddressEnableVP},
        {"Fg1VP", &m_strAddressFg1VP},
        {"Fg2VP", &m_strAddressFg2VP},
        {"BgVP", &m_strAddressBgVP},
        {"TspVP", &m_strAddressTspVP},
        {"FontVP", &m_strAddressFontVP},
        {"ICON0VP", &m_strAddressICON0VP},
        {"ICON1VP", &m_strAddressICON1VP},
        {"ANIVP", &m_strAddressAniVP},
        {"YMaxVP", &m_strAddressYmaxVP},
        {"YMinVP", &m_strAddressYminVP},
        {"Rule1VP", &m_strAddressRule1VP},
        {"Rule2VP", &m_strAddressRule2VP},
    };
    const CPageServices& project = PageServices();
    for (const auto& r : roles) {
        if (r.field->isEmpty())
            continue;
        // Addresses are exported, and looked up, in lower case.
        const QString address = r.field->toLower();
        // Compared after lower-casing, so "None" and "NONE" count as no address too.
        if (address == QLatin1String("none") || address == QStringLiteral("无"))
            continue;
        ExportVpInfo row;
        row.m_strVpType = GetVpAreaType(address);
        row.m_strVpAddress = project.GetVpName(address);
        row.m_strPageName = pageName;
        row.m_strElementName = GetTypeName(m_elementType);
        row.m_strElementID = QString::number(m_elementID);
        row.m_strRemarks = QString::fromLatin1(r.role);
        rows.append(row);
    }
}
