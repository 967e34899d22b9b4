#pragma once
// One allocated VP: its byte address, two parameters (graph length, or
// bitmap width and height) and its name, which begins with the address in
// hex form followed by a suffix.
#include "fw/archive/CObject.h"

#include <QString>

class CAddress : public CObject {
    VQ_DECLARE_SERIAL(CAddress)
public:
    CAddress() = default;
    CAddress(int address, const QString& name, int param1 = 0, int param2 = 0)
        : m_nAddress(address), m_nParam1(param1), m_nParam2(param2), m_strName(name)
    {
    }

    int GetAddress() const { return m_nAddress; }
    void SetAddress(int address) { m_nAddress = address; }
    QString GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    int GetParam1() const { return m_nParam1; }
    void SetParam1(int v) { m_nParam1 = v; }
    int GetParam2() const { return m_nParam2; }
    void SetParam2(int v) { m_nParam2 = v; }

    // The name in area form: the area part computed from the address, the
    // suffix of the name kept; a name with no area prefix gives its suffix.
    QString GetDisplayName() const;

    // address, param1, param2 as 32-bit values, then the name.
    void Serialize(CArchive& ar) override;

private:
    int m_nAddress = -1;
    int m_nParam1 = 0;
    int m_nParam2 = 0;
    QString m_strName;
};
