#pragma once
// The project object the model targets read into, kept for the whole
// process (making one anew costs more than most reads) and emptied for each
// input, with its working copy "Demo_0.tmp" in the scratch folder.
#include "project/CProjectManager.h"

#include <QString>

namespace fuzz {

// Empties the project and puts its working copy in `location`.
inline CProjectManager& EmptyProject(CProjectManager& p, const QString& location)
{
    p.Reset();
    p.m_strLocation = location;
    p.m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
    p.m_strProjectName = QStringLiteral("Demo");
    return p;
}

// One of two process-wide projects (0 or 1), emptied, in `location`.
inline CProjectManager& ScratchProject(const QString& location, int which = 0)
{
    static CProjectManager* projects[2] = {new CProjectManager, new CProjectManager};
    return EmptyProject(*projects[which], location);
}

} // namespace fuzz
