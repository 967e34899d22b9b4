#include "fw/files/FileFailure.h"

#include "fw/files/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace fw {

namespace {

thread_local std::vector<FileFailureCapture*> t_captures;

} // namespace

QString SystemReasonText(int error)
{
    if (error <= 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(error));
}

bool IsHeldByAProgram(const QString& path, int reason)
{
    if (reason == EBUSY || reason == ETXTBSY)
        return true;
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
        if (capture->m_reason != kNoReason)
            continue;
        capture->m_path = path;
        capture->m_reason = reason;
    }
}

} // namespace fw
