#pragma once
// The empty project the project benchmarks start from: "Bench" of
// 800 x 480 in a folder of the benchmark's.
#include "project/CProjectManager.h"

#include <QString>

namespace benchproject {

// Makes the project's folders in `location` (ending in "/"): false when
// they cannot be made.
inline bool CreateEmptyProject(CProjectManager& p, const QString& location)
{
    p.Reset();
    p.m_strLocation = location;
    p.m_strProjectName = QStringLiteral("Bench");
    p.m_strWorkFolderName = QStringLiteral("Bench_0.tmp");
    p.m_nScreenWidth = 800;
    p.m_nScreenHeight = 480;
    return p.CreateProjectFolders();
}

} // namespace benchproject
