/*
 * Carries the reason of a failed file operation to callers far above and turns it into text.
 * NoteFileFailure hands a reason to the captures alive on the calling thread, kept in a
 * thread-local list by their constructors and destructors. SystemReasonText asks the installed
 * writer first and falls back to the system's wording. ReadWholeFile and LookUpFailure first ask
 * ReadFailureSetForTests, whose suffix and error share one lock, so that a test can make them fail
 * without a disk fault.
 */
#include "fw/files/FileFailure.h"

#include "fw/files/FolderLock.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// Bare pointers that own nothing: a capture must be destroyed on the thread that made it, or its
// pointer stays in that thread's list after its end.
thread_local std::vector<FileFailureCapture*> t_captures;
std::atomic<SystemReasonWriter> g_writer{nullptr};

std::mutex g_readFailureLock;
QString g_readFailureSuffix;
int g_readFailure = 0;

} // namespace

int ReadFailureSetForTests(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_readFailureLock);
    // The error is tested first because an empty suffix matches any path; with an error of 0
    // nothing fails.
    return g_readFailure && path.endsWith(g_readFailureSuffix) ? g_readFailure : 0;
}

namespace {

// The reasons of a failure the system told nothing of.
bool isUntold(int error) { return error == kReasonNotFlushed || error == kReasonUntold; }

} // namespace

QString SystemReasonText(int error)
{
    if (error <= 0 && !isUntold(error))
        return {};
    if (const SystemReasonWriter writer = g_writer.load())
        return writer(error);
    return SystemsOwnReasonText(error);
}

QString SystemsOwnReasonText(int error)
{
    if (error == kReasonNotFlushed)
        return QStringLiteral("it could not be flushed to the disk, and the system gave no reason");
    if (error == kReasonUntold)
        return QStringLiteral("the system refused it without giving a reason");
    if (error <= 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(error));
}

void SetSystemReasonWriter(SystemReasonWriter writer) { g_writer.store(writer); }

int ReadFailureReason(const QString& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer where the path is a named pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st;
    const int why = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : EIO;
    ::close(fd);
    return why;
}

int ReadWholeFile(const QString& path, QByteArray* bytes)
{
    bytes->clear();
    if (const int injected = ReadFailureSetForTests(path))
        return injected;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadFailureReason(path);
    *bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return kNoReason;
    bytes->clear();
    return ReadFailureReason(path);
}

void FailReadsForTests(const QString& suffix, int error)
{
    std::lock_guard<std::mutex> lock(g_readFailureLock);
    g_readFailureSuffix = suffix;
    g_readFailure = error;
}

int LookUpFailure(const QString& path)
{
    bool isFile = false;
    return LookUpFailure(path, &isFile);
}

int LookUpFailure(const QString& path, bool* isFile)
{
    *isFile = false;
    if (const int injected = ReadFailureSetForTests(path))
        return injected;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        *isFile = S_ISREG(st.st_mode);
        return 0;
    }
    return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
}

bool IsHeldByAProgram(const QString& path, int reason)
{
    if (reason == EBUSY || reason == ETXTBSY)
        return true;
    // A lock that this process holds itself does not count as another program's.
    const qint64 holder = FolderLock::HolderProcess(path);
    return holder > 0 && holder != qint64(::getpid());
}

FileFailureCapture::FileFailureCapture() { t_captures.push_back(this); }

FileFailureCapture::~FileFailureCapture() { std::erase(t_captures, this); }

void FileFailureCapture::Clear()
{
    m_path.clear();
    m_reason = kNoReason;
}

void NoteFileFailure(const QString& path, int reason)
{
    if (reason == kNoReason)
        return;
    for (FileFailureCapture* capture : t_captures) {
        // A capture that has a reason keeps it, while one made or cleared later still takes this
        // one.
        if (capture->m_reason != kNoReason)
            continue;
        capture->m_path = path;
        capture->m_reason = reason;
    }
}

} // namespace fw
