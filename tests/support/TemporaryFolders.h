#pragma once
// The temporary folders of one test process. TMPDIR names a fresh folder
// inside the one in force, so that what the process, the programs it
// starts and the children it forks put there is removed when it ends, even
// what a child killed or ended with _exit never removed. The kill tests'
// folder in memory (MemoryFolder in TestSupport.h) is one of the process's
// own in /dev/shm where the tests run with the system's temporary folder,
// and inside TMPDIR where whoever runs them names one.
#include <string>

namespace testsupport {

// The variable that hands the folder in memory down to the programs a test
// starts: they use it, and the process that made it removes it.
inline constexpr char kMemoryFolderVariable[] = "VELQUIN_TEST_MEMORY";

class ProcessTemporaryFolders {
public:
    ProcessTemporaryFolders();
    ~ProcessTemporaryFolders();
    ProcessTemporaryFolders(const ProcessTemporaryFolders&) = delete;
    ProcessTemporaryFolders& operator=(const ProcessTemporaryFolders&) = delete;

    bool ok() const { return !m_folder.empty(); }
    // Removes the folders with everything in them, never following a link
    // nor entering another file system; the first path that stays (a mount
    // a test left), empty when all went.
    std::string remove();

private:
    std::string m_folder;
    std::string m_memory; // empty when the process uses one it did not make
};

} // namespace testsupport
