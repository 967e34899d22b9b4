#pragma once
// One row of the VP export: an address that a page element uses, and where
// and in which role it uses it.
#include <QString>

struct ExportVpInfo {
    QString m_strVpType;      // "VP Type": area type of the address
    QString m_strVpAddress;   // "VP Address": the address table's name, or the address
    QString m_strPageName;    // "Page Name"
    QString m_strElementName; // "Element Name": the element's type name
    QString m_strElementID;   // "Element ID"
    QString m_strRemarks;     // "Remarks": the role
};
