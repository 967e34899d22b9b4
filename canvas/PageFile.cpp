#include "canvas/PageFile.h"

#include "app/core/CMultilingual.h"
#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "page/CPageServices.h"
#include "page/ElementType.h"
#include "project/CVPElement.h"
#include "project/ProjectTexts.h"
#include "project/VpAddressForms.h"

#include <QFile>

namespace {

// A Tachometer in its picture style saved by older programs in the area
// display mode holds its Enable VP in the area form ("4:0x0008"), which
// the module would read as another VP: it is read as the VP it names.
void readEnableVpsInAreaForm(CWorkArea& page, QStringList* warnings)
{
    for (CPageElement* e : page.m_elementTable.GetElementList()) {
        if (!e || e->m_elementType != kTypeTachometer || e->m_wVPMode != 4 ||
            !IsVpAreaFormText(e->m_strAddressEnableVP))
            continue;
        QString hex;
        if (!VpHexFormOfTypedText(e->m_strAddressEnableVP, &hex))
            continue;
        if (warnings)
            warnings->append(OutputTextOf(OutputText::TachometerEnableVpReadAsNamed,
                                          {QString::number(e->m_elementID), e->m_strAddressEnableVP, hex}));
        e->m_strAddressEnableVP = hex;
        NoteProjectModified();
    }
}

} // namespace

bool LoadPageBytes(const QByteArray& bytes, uint32_t version, CWorkArea& area, QString* error, QStringList* warnings)
{
    // Fix-ups that mark the project modified take effect only when the
    // whole page has been read.
    CDeferProjectModified deferred;
    CWorkArea page;
    CArchive ar(bytes, static_cast<int>(version));
    // A page file holds elements, page functions and VP values; any other
    // class it names is damage, and no object of it is made.
    ar.SetAcceptedClasses({VQ_RUNTIME_CLASS(CPageElement), VQ_RUNTIME_CLASS(CPageEvent), VQ_RUNTIME_CLASS(CVPElement)});
    page.Serialize(ar);
    if (ar.HasError()) {
        if (error)
            *error = ar.ErrorString();
        return false;
    }
    if (warnings) {
        *warnings = ar.Warnings();
        if (!ar.AtEnd())
            warnings->append(OutputTextOf(OutputText::PageBytesReadOver,
                                          {QString::number(ar.BytesLeft()), QString::number(ar.Position())}));
    }
    readEnableVpsInAreaForm(page, warnings);
    area.Swap(page);
    deferred.Commit();
    return true;
}

bool LoadPageFile(const QString& path, uint32_t version, CWorkArea& area, QString* error)
{
    const CPageServices& project = PageServices();
    const QString shown = project.SavedPath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = OutputTextOf(OutputText::PageFileNotRead, {shown, FailureReasonText(fw::ReadFailureReason(path))});
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString why;
    QStringList warnings;
    if (!LoadPageBytes(bytes, version, area, &why, &warnings)) {
        if (error)
            *error = OutputTextOf(OutputText::PageFileDamagedBecause, {shown, why});
        return false;
    }
    for (const QString& warning : warnings)
        project.PrintOutput(PageOutputLine(OutputText::PageFileWarning, {shown, warning}));
    return true;
}

QByteArray StorePageBytes(CWorkArea& area, uint32_t version)
{
    CArchive ar(static_cast<int>(version));
    area.Serialize(ar);
    return ar.Data();
}

bool StorePageFile(const QString& path, uint32_t version, CWorkArea& area, QString* error)
{
    QString why;
    if (!fw::WriteFileAtomic(path, StorePageBytes(area, version), &why)) {
        if (error)
            *error = OutputTextOf(OutputText::PageFileNotWritten, {path, why});
        return false;
    }
    return true;
}

bool StoreEmptyPageFile(const QString& path, uint32_t version, const QString& pageName, QString* error)
{
    CWorkArea page;
    page.m_strPageName = pageName;
    return StorePageFile(path, version, page, error);
}
