#pragma once
// One entry of a resource table: identifier, display name, file name and
// two integers (a global page keeps its page range in them).
#include "fw/archive/CArchive.h"

class CUnit : public CObject {
    VQ_DECLARE_SERIAL(CUnit)
public:
    // The first version stamp whose files store value1 and value2.
    static constexpr int kValuesSinceVersion = 2018904;

    // Copies identifier, name and file name (not the flag nor the values);
    // nothing for a null entry or the entry itself.
    void CopyFrom(const CUnit* other);

    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    const QString& GetFileName() const { return m_strFileName; }
    void SetFileName(const QString& fileName) { m_strFileName = fileName; }
    void SetFlag(int flag) { m_bModified = flag; }
    int GetFlag() const { return m_bModified; }

    void Serialize(CArchive& ar) override;

    int m_nId = 0;
    QString m_strName;
    QString m_strFileName;
    int m_bModified = 1; // not stored
    int m_nValue1 = 0;
    int m_nValue2 = 0;
};

// Resources are named by a six-character key ("PG0003", "DI0012") that may
// be followed by "-" and the user's text; two names stand for the same
// resource when their first six characters agree, case-sensitively (a
// shorter name takes part whole).
inline bool SameResourceKey(const QString& a, const QString& b)
{
    // Views: a compile asks this of every entry for each reference.
    return QStringView(a).left(6) == QStringView(b).left(6);
}

// The key of resource `id` of a kind: the kind's prefix ("PG", "DI", "ANI",
// "ICO" ...) and the number with leading zeros up to six characters.
inline QString ResourceKey(const char* prefix, int id)
{
    const QLatin1String head(prefix);
    return head + QStringLiteral("%1").arg(id, 6 - int(head.size()), 10, QLatin1Char('0'));
}
