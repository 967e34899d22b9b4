#include "TemporaryFolders.h"

#include <cerrno>
#include <cstdlib>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A fresh "<parent>/<stem>XXXXXX", open to every user with the sticky bit
// as the system's temporary folder is: a test that drops root's rights
// still makes its folders there. Empty on failure.
std::string makeFolder(const std::string& parent, const char* stem)
{
    std::string path = parent + '/' + stem + "XXXXXX";
    if (!::mkdtemp(path.data()))
        return {};
    if (::chmod(path.c_str(), 01777) != 0) {
        ::rmdir(path.c_str());
        return {};
    }
    return path;
}

std::string g_stays;

// Every folder made open to its owner first, so that one a test made
// read-only can be emptied by a process without root's rights.
int openFolder(const char* path, const struct stat* st, int type, struct FTW*)
{
    if (type == FTW_D && st->st_uid == ::geteuid())
        ::chmod(path, st->st_mode | S_IRWXU);
    return 0;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    if (::remove(path) != 0 && errno != ENOENT && g_stays.empty())
        g_stays = path;
    return 0;
}

// Removes `path` with all it holds; the first path that stays.
std::string removeTree(const std::string& path)
{
    if (path.empty() || ::access(path.c_str(), F_OK) != 0)
        return {};
    g_stays.clear();
    ::nftw(path.c_str(), openFolder, 32, FTW_PHYS | FTW_MOUNT);
    ::nftw(path.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    if (g_stays.empty() && ::access(path.c_str(), F_OK) == 0)
        g_stays = path;
    return g_stays;
}

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

ProcessTemporaryFolders::ProcessTemporaryFolders()
{
    const std::string tmpdir = variable("TMPDIR");
    if (variable(kMemoryFolderVariable).empty() && tmpdir.empty()) {
        struct stat st {};
        if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK | X_OK) == 0) {
            m_memory = makeFolder("/dev/shm", "velquin-memory-");
            if (!m_memory.empty())
                ::setenv(kMemoryFolderVariable, m_memory.c_str(), 1);
        }
    }
    m_folder = makeFolder(tmpdir.empty() ? "/tmp" : tmpdir, "velquin-run-");
    if (!m_folder.empty())
        ::setenv("TMPDIR", m_folder.c_str(), 1);
}

ProcessTemporaryFolders::~ProcessTemporaryFolders() { remove(); }

std::string ProcessTemporaryFolders::remove()
{
    std::string stays = removeTree(m_folder);
    const std::string memoryStays = removeTree(m_memory);
    if (stays.empty())
        stays = memoryStays;
    m_folder.clear();
    m_memory.clear();
    return stays;
}

} // namespace testsupport
