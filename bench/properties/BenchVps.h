#pragma once
// The project of the property benchmarks: 30 000 16-bit VPs, made once
// for the whole program, and their names in the project's order.
#include "app/core/CCorvaneApp.h"

#include <QStringList>

namespace benchvps {

constexpr int kVps = 30000;

inline void MakeN16Vps()
{
    while (theApp.m_projectManager.GetVpN16List().size() < kVps)
        theApp.m_projectManager.NewVpN16();
}

inline QStringList N16VpNames()
{
    QStringList out;
    for (const CAddress* a : theApp.m_projectManager.GetVpN16List())
        out << a->GetName();
    return out;
}

} // namespace benchvps
