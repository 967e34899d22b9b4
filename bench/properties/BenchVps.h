#pragma once
// The project of the property benchmarks: 30 000 16-bit VPs, made once
// for the whole program, and their names in the project's order; or a
// project of another count of them.
#include "app/core/CCorvaneApp.h"
#include "properties/CPropertiesWnd.h"

#include <QStringList>

namespace benchvps {

constexpr int kVps = 30000;

inline void MakeN16Vps()
{
    while (theApp.m_projectManager.GetVpN16List().size() < kVps)
        theApp.m_projectManager.NewVpN16();
}

// A project of exactly `count` 16-bit VPs.
inline void SetN16Vps(int count)
{
    CProjectManager& project = theApp.m_projectManager;
    if (project.GetVpN16List().size() > count)
        project.m_addressTable.RemoveAll();
    while (project.GetVpN16List().size() < count)
        project.NewVpN16();
}

inline QStringList N16VpNames()
{
    QStringList out;
    for (const CAddress* a : theApp.m_projectManager.GetVpN16List())
        out << a->GetName();
    return out;
}

// The properties pane of an 800x480 project with every grid built and
// labelled, as the main window shows it.
inline void SetUpPane(CPropertiesWnd& pane)
{
    theApp.m_projectManager.m_nScreenWidth = 800;
    theApp.m_projectManager.m_nScreenHeight = 480;
    pane.resize(300, 800);
    pane.BuildAllPropertyGrids();
    pane.RelabelAllPropertyGrids();
}

} // namespace benchvps
