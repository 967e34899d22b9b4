// The whole download and verify onto a loop device presented as the
// module's disk, by root and by an ordinary user of the group "disk" (the
// group the editor advises where no disk service hands the disk over):
// both write, verify and say success, and the disk holds the image. A
// write that truly does not reach the disk (its backing file on a tmpfs
// too small for it) still says failure for that user. The user's half
// runs in a forked child that drops root for that user (uid and gid 65534
// with the supplementary group "disk"); making the loop device needs root,
// so the test skips, saying why, without it.
#include "DownloadRig.h"
#include "ScratchMounts.h"

#include <gtest/gtest.h>

#include <QDirIterator>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace download_as_disk_group_user_test {

using namespace downloadsupport;

namespace {

constexpr uid_t kUser = 65534;
constexpr gid_t kUserGroup = 65534;

// The loop device's node as a desktop system sets a disk's: group "disk",
// read and write for the group, nothing for others; as it was afterwards.
class DiskGroupNode {
public:
    DiskGroupNode(const QString& node, gid_t disk) : m_node(node.toStdString())
    {
        struct stat st {};
        if (stat(m_node.c_str(), &st) != 0)
            return;
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
        m_ok = chown(m_node.c_str(), 0, disk) == 0 && chmod(m_node.c_str(), 0660) == 0;
        m_changed = true;
    }
    ~DiskGroupNode()
    {
        if (!m_changed)
            return;
        (void)!chown(m_node.c_str(), m_uid, m_gid);
        (void)!chmod(m_node.c_str(), m_mode);
    }
    bool ok() const { return m_ok; }

private:
    std::string m_node;
    mode_t m_mode = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_changed = false;
    bool m_ok = false;
};

// The folders from the process's temporary folder down to `folder` made
// searchable by others while the object lives (the process's own folders
// are its user's alone), and `folder`'s tree given to the user, who runs
// the download in it. Empty `why` when that was done.
class OpenToTheUser {
public:
    explicit OpenToTheUser(const QString& folder)
    {
        const QString top = QDir(QDir::tempPath()).canonicalPath();
        QString dir = QDir(folder).canonicalPath();
        if (top.isEmpty() || !(dir + '/').startsWith(top + '/')) {
            why = "the test folder lies outside the temporary folder";
            return;
        }
        // The folders above the temporary folder must let others through.
        for (QString up = QFileInfo(top).path();; up = QFileInfo(up).path()) {
            struct stat st {};
            if (stat(up.toUtf8().constData(), &st) != 0 || !(st.st_mode & S_IXOTH)) {
                why = "the folder " + up.toStdString() + " does not let other users through";
                return;
            }
            if (up == "/")
                break;
        }
        for (QString d = QFileInfo(dir).path(); d.size() >= top.size(); d = QFileInfo(d).path()) {
            struct stat st {};
            if (stat(d.toUtf8().constData(), &st) != 0)
                continue;
            if (!(st.st_mode & S_IXOTH)) {
                m_opened.push_back({d.toStdString(), st.st_mode & 07777});
                chmod(d.toUtf8().constData(), (st.st_mode & 07777) | S_IXOTH);
            }
            if (d == top)
                break;
        }
        if (lchown(dir.toUtf8().constData(), kUser, kUserGroup) != 0) {
            why = std::string("cannot give the test folder to the user: ") + std::strerror(errno);
            return;
        }
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            (void)!lchown(it.next().toUtf8().constData(), kUser, kUserGroup);
    }
    ~OpenToTheUser()
    {
        for (const auto& [path, mode] : m_opened)
            chmod(path.c_str(), mode);
    }
    std::string why;

private:
    std::vector<std::pair<std::string, mode_t>> m_opened;
};

// What a download in the child ended with.
struct Outcome {
    int status = -1;
    int verifyOk = -1;
    bool ranAsTheUser = false;
    std::string err; // the library's error lines
    std::string why; // why the child did not run the download
};

void writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// Runs the rig's download in a forked child: as root, or (`asUser`) as the
// user of the group "disk" with gid `disk`.
Outcome RunInChild(DownloadRig& rig, bool asUser, gid_t disk)
{
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        outcome.why = "no pipe";
        return outcome;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        outcome.why = "no fork";
        return outcome;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string why;
        if (asUser && (setgroups(1, &disk) != 0 || setgid(kUserGroup) != 0 || setuid(kUser) != 0))
            why = std::string("cannot become the user: ") + std::strerror(errno);
        std::string report;
        if (why.empty()) {
            rig.Run();
            report = std::to_string(rig.state.m_nStatus) + ' ' + std::to_string(rig.state.m_bVerifyOk) + ' ' +
                     std::to_string(geteuid() == kUser ? 1 : 0) + '\n' + rig.m.takeErr();
        } else {
            report = "- - -\n" + why;
        }
        writeAll(fds[1], report);
        ::close(fds[1]);
        _exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    const size_t line = report.find('\n');
    if (line == std::string::npos) {
        outcome.why = "the child ended without a report";
        return outcome;
    }
    const std::string head = report.substr(0, line);
    if (head.rfind("- ", 0) == 0) {
        outcome.why = report.substr(line + 1);
        return outcome;
    }
    int ranAsUser = 0;
    std::sscanf(head.c_str(), "%d %d %d", &outcome.status, &outcome.verifyOk, &ranAsUser);
    outcome.ranAsTheUser = ranAsUser != 0;
    outcome.err = report.substr(line + 1);
    return outcome;
}

// What the test needs and lacks, empty when nothing.
std::string Lacking(gid_t* disk)
{
    if (geteuid() != 0)
        return "loop devices and a second user need root";
    const group* g = getgrnam("disk");
    if (!g)
        return "this system has no group \"disk\"";
    *disk = g->gr_gid;
    return {};
}

} // namespace

TEST(DownloadAsDiskGroupUser, RootAndAUserOfTheGroupDiskBothWriteVerifyAndSucceed)
{
    gid_t disk = 0;
    if (const std::string lacking = Lacking(&disk); !lacking.empty())
        GTEST_SKIP() << lacking;
    QByteArray rootsDisk;
    for (const bool asUser : {false, true}) {
        SCOPED_TRACE(asUser ? "a user of the group \"disk\"" : "root");
        DownloadRig rig(64 * MiB, 64, Scsi::SgIo);
        const QString backing = NewDiskFile(rig.m.tmp.file("backing.img"), qint64(64 * MiB));
        ASSERT_FALSE(backing.isEmpty());
        LoopDevice loop(backing); // detached when the test ends, however it ends
        if (loop.path.isEmpty())
            GTEST_SKIP() << loop.why;
        PresentAsTheModulesDisk(rig, loop);
        DiskGroupNode node(loop.path, disk);
        ASSERT_TRUE(node.ok());
        std::optional<OpenToTheUser> open;
        if (asUser) {
            open.emplace(rig.m.tmp.path());
            if (!open->why.empty())
                GTEST_SKIP() << open->why;
        }
        rig.job.verify = true;
        const Outcome outcome = RunInChild(rig, asUser, disk);
        ASSERT_EQ(outcome.why, "");
        EXPECT_EQ(outcome.ranAsTheUser, asUser);
        EXPECT_EQ(outcome.status, int(kDownloadDone)) << outcome.err;
        EXPECT_EQ(outcome.verifyOk, 1);
        // The disk holds what was written: root's and the user's disks are
        // the same bytes (the image of the same output folder), and fsck
        // finds the volume whole.
        const QByteArray written = readFile(backing);
        ASSERT_EQ(written.size(), qsizetype(64 * MiB));
        EXPECT_NE(written.left(512), QByteArray(512, '\0')) << "the partition table was written";
        if (!asUser)
            rootsDisk = written;
        else
            EXPECT_TRUE(written == rootsDisk) << "the user's disk differs from root's";
        if (haveProgram("fsck.fat")) {
            const QString volume = rig.m.tmp.file("volume.img");
            QFile v(volume);
            ASSERT_TRUE(v.open(QIODevice::WriteOnly));
            ASSERT_EQ(v.write(written.mid(63 * 512)), written.size() - 63 * 512);
            v.close();
            const ProcessResult fsck = run("fsck.fat", {"-n", volume});
            EXPECT_EQ(fsck.exitCode, 0) << fsck.out.toStdString() << fsck.err.toStdString();
        }
    }
}

// The backing file on a tmpfs too small for the image: the writes land in
// the system's cache and only the flush finds that they cannot reach the
// disk. For the user of the group "disk" too the download says so.
TEST(DownloadAsDiskGroupUser, AWriteThatDoesNotReachTheDiskStillFails)
{
    gid_t disk = 0;
    if (const std::string lacking = Lacking(&disk); !lacking.empty())
        GTEST_SKIP() << lacking;
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "with verify" : "without verify");
        DownloadRig rig(64 * MiB, 64, Scsi::SgIo);
        testsupport::ScratchTmpfs small(rig.m.tmp.file("small"), "128k");
        if (!small.mounted())
            GTEST_SKIP() << small.why;
        const QString backing = NewDiskFile(rig.m.tmp.file("small/backing.img"), qint64(64 * MiB));
        ASSERT_FALSE(backing.isEmpty());
        LoopDevice loop(backing);
        if (loop.path.isEmpty())
            GTEST_SKIP() << loop.why;
        PresentAsTheModulesDisk(rig, loop);
        DiskGroupNode node(loop.path, disk);
        ASSERT_TRUE(node.ok());
        OpenToTheUser open(rig.m.tmp.path());
        if (!open.why.empty())
            GTEST_SKIP() << open.why;
        rig.job.verify = verify;
        const Outcome outcome = RunInChild(rig, true, disk);
        ASSERT_EQ(outcome.why, "");
        EXPECT_TRUE(outcome.ranAsTheUser);
        EXPECT_EQ(outcome.status, int(kDownloadFlushFailed)) << outcome.err;
    }
}

} // namespace download_as_disk_group_user_test
