#include "fw/zip/ZipArchive.h"

#include "fw/files/PlainFileName.h"
#include "fw/text/CodePage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace fw {

namespace {

// General purpose flags: bit 0 encrypted, bit 11 the name is UTF-8.
constexpr uLong kFlagEncrypted = 0x0001;
constexpr uLong kFlagUtf8 = 0x0800;

zipFile zipOf(void* p) { return static_cast<zipFile>(p); }
unzFile unzOf(void* p) { return static_cast<unzFile>(p); }

// The entry name as stored: ASCII names as they are (and flagged as
// nothing more), others as UTF-8 with the UTF-8 flag.
QByteArray storedName(const QString& name, bool* utf8)
{
    const QByteArray bytes = name.toUtf8();
    *utf8 = false;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            *utf8 = true;
    return bytes;
}

zip_fileinfo fileInfoNow()
{
    zip_fileinfo info{};
    const QDateTime now = QDateTime::currentDateTime();
    info.tmz_date.tm_sec = static_cast<uInt>(now.time().second());
    info.tmz_date.tm_min = static_cast<uInt>(now.time().minute());
    info.tmz_date.tm_hour = static_cast<uInt>(now.time().hour());
    info.tmz_date.tm_mday = static_cast<uInt>(now.date().day());
    info.tmz_date.tm_mon = static_cast<uInt>(now.date().month() - 1);
    info.tmz_date.tm_year = static_cast<uInt>(now.date().year());
    return info;
}

} // namespace

bool IsPlainEntryName(const QString& name)
{
    if (!IsPlainFileName(name))
        return false;
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return false;
    return true;
}

// ---- Writer ----

ZipWriter::~ZipWriter() { Discard(); }

bool ZipWriter::Create(const QString& path)
{
    Discard();
    m_path = path;
    // Reserve a temporary name beside the target, so the final rename
    // stays on one file system.
    QTemporaryFile reserve(QFileInfo(path).absolutePath() + QStringLiteral("/.zip-XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        return false;
    m_tempPath = reserve.fileName();
    reserve.close();
    m_zip = zipOpen64(QFile::encodeName(m_tempPath).constData(), APPEND_STATUS_CREATE);
    if (!m_zip) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
        return false;
    }
    return true;
}

bool ZipWriter::AddFile(const QString& file, const QString& name)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return AddBytes(in.readAll(), name);
}

bool ZipWriter::AddBytes(const QByteArray& bytes, const QString& name)
{
    if (!m_zip || !IsPlainEntryName(name) || HasEntry(name))
        return false;
    bool utf8 = false;
    const QByteArray stored = storedName(name, &utf8);
    const zip_fileinfo info = fileInfoNow();
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    const char* password = m_password.isEmpty() ? nullptr : m_password.constData();
    // Made by version 2.0 on MS-DOS, as the traditional archivers write.
    if (zipOpenNewFileInZip4_64(zipOf(m_zip), stored.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc, 20,
                                utf8 ? kFlagUtf8 : 0, 0) != ZIP_OK)
        return false;
    const bool written = bytes.isEmpty() ||
                         zipWriteInFileInZip(zipOf(m_zip), bytes.constData(), static_cast<unsigned>(bytes.size())) ==
                             ZIP_OK;
    const bool closed = zipCloseFileInZip(zipOf(m_zip)) == ZIP_OK;
    if (written && closed)
        m_names << name;
    return written && closed;
}

bool ZipWriter::Commit()
{
    if (!m_zip)
        return false;
    const bool closed = zipClose(zipOf(m_zip), nullptr) == ZIP_OK;
    m_zip = nullptr;
    bool moved = false;
    if (closed) {
        // rename() replaces an existing file in one step.
        moved = std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_path).constData()) == 0;
    }
    if (!moved)
        QFile::remove(m_tempPath);
    m_tempPath.clear();
    m_names.clear();
    return moved;
}

void ZipWriter::Discard()
{
    if (m_zip) {
        zipClose(zipOf(m_zip), nullptr);
        m_zip = nullptr;
    }
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
    m_names.clear();
}

// ---- Reader ----

ZipReader::~ZipReader() { Close(); }

void ZipReader::Close()
{
    if (m_unz) {
        unzClose(unzOf(m_unz));
        m_unz = nullptr;
    }
    m_entries.clear();
}

bool ZipReader::fail(const QString& why)
{
    m_error = why;
    Close();
    return false;
}

bool ZipReader::Open(const QString& path, const ZipLimits& limits)
{
    Close();
    m_error.clear();
    m_unz = unzOpen64(QFile::encodeName(path).constData());
    if (!m_unz)
        return fail(QStringLiteral("not a readable ZIP archive"));
    uint64_t total = 0;
    int status = unzGoToFirstFile(unzOf(m_unz));
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return true;
    while (status == UNZ_OK) {
        if (m_entries.size() >= limits.maxEntries)
            return fail(QStringLiteral("too many entries"));
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(unzOf(m_unz), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(QStringLiteral("damaged directory"));
        if (info.size_filename >= sizeof name || std::strlen(name) != info.size_filename)
            return fail(QStringLiteral("an entry name holds a NUL or is too long"));
        const QByteArray raw(name, static_cast<qsizetype>(info.size_filename));
        ZipEntryInfo e;
        // Without the UTF-8 flag a name is in the writer's OEM code page:
        // the Chinese one where it reads as such, else the DOS one.
        bool decoded = true;
        if (info.flag & kFlagUtf8)
            e.name = QString::fromUtf8(raw);
        else if (e.name = DecodeCodePage(raw, 936, &decoded); !decoded)
            e.name = DecodeCodePage(raw, 437);
        e.compressedSize = info.compressed_size;
        e.uncompressedSize = info.uncompressed_size;
        e.flags = static_cast<uint32_t>(info.flag);
        e.method = static_cast<uint32_t>(info.compression_method);
        if (!IsPlainEntryName(e.name))
            return fail(QStringLiteral("the entry name \"%1\" is no plain file name").arg(e.name));
        for (const ZipEntryInfo& other : m_entries)
            if (other.name == e.name)
                return fail(QStringLiteral("the entry name \"%1\" comes twice").arg(e.name));
        if (e.method != 0 && e.method != Z_DEFLATED)
            return fail(QStringLiteral("the entry \"%1\" uses an unknown compression").arg(e.name));
        if (e.uncompressedSize > limits.maxEntrySize)
            return fail(QStringLiteral("the entry \"%1\" is too large").arg(e.name));
        total += e.uncompressedSize;
        if (total > limits.maxTotalSize)
            return fail(QStringLiteral("the entries are too large together"));
        m_entries << e;
        status = unzGoToNextFile(unzOf(m_unz));
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return fail(QStringLiteral("damaged directory"));
    return true;
}

bool ZipReader::extractCurrent(const ZipEntryInfo& entry, const QString& folder)
{
    const bool encrypted = (entry.flags & kFlagEncrypted) != 0;
    if (encrypted && m_password.isEmpty())
        return fail(QStringLiteral("the entry \"%1\" is encrypted").arg(entry.name));
    if (unzOpenCurrentFilePassword(unzOf(m_unz), encrypted ? m_password.constData() : nullptr) != UNZ_OK)
        return fail(QStringLiteral("the entry \"%1\" cannot be opened").arg(entry.name));
    const QString target = folder + entry.name;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(unzOf(m_unz));
        return fail(QStringLiteral("the entry \"%1\" cannot be written").arg(entry.name));
    }
    std::vector<char> buffer(64 * 1024);
    uint64_t done = 0;
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(unzOf(m_unz), buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
            m_error = QStringLiteral("the entry \"%1\" is damaged or the password is wrong").arg(entry.name);
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint64_t>(n);
        // Data longer than the directory says is a lie: stop at once.
        if (done > entry.uncompressedSize) {
            ok = false;
            m_error = QStringLiteral("the entry \"%1\" is longer than its directory says").arg(entry.name);
            break;
        }
        if (out.write(buffer.data(), n) != n) {
            ok = false;
            m_error = QStringLiteral("the entry \"%1\" cannot be written").arg(entry.name);
            break;
        }
    }
    // Closing checks the checksum of an entry read to its end.
    const int closed = unzCloseCurrentFile(unzOf(m_unz));
    if (ok && (closed != UNZ_OK || done != entry.uncompressedSize)) {
        ok = false;
        m_error = QStringLiteral("the entry \"%1\" is damaged or the password is wrong").arg(entry.name);
    }
    out.close();
    if (!ok) {
        out.remove();
        const QString why = m_error;
        Close();
        m_error = why;
    }
    return ok;
}

bool ZipReader::ExtractAll(const QString& folder)
{
    if (!m_unz)
        return false;
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!QFileInfo(dir).isDir())
        return fail(QStringLiteral("no folder to extract into"));
    if (m_entries.isEmpty())
        return true;
    if (unzGoToFirstFile(unzOf(m_unz)) != UNZ_OK)
        return fail(QStringLiteral("damaged directory"));
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i > 0 && unzGoToNextFile(unzOf(m_unz)) != UNZ_OK)
            return fail(QStringLiteral("damaged directory"));
        const ZipEntryInfo entry = m_entries.at(i);
        if (!extractCurrent(entry, dir))
            return false;
    }
    return true;
}

} // namespace fw
