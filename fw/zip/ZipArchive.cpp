/*
 * Writes and reads ZIP archives through minizip, which is used for the container alone: deflate,
 * inflate, the password cipher and the checksums are handled here. The writer runs Create, then
 * AddFile or AddBytes per entry, then Commit; until Commit renames it, the archive lives under a
 * temporary name that Discard removes. The reader's Open walks the directory, checks the entries
 * and fills m_entries; ExtractAll walks it again in the same order and streams the data through
 * decryption, inflation and a length and CRC check. A failure in Open or during extraction closes
 * the reader and leaves the reason in m_error.
 */
#include "fw/zip/ZipArchive.h"

#include "fw/base/LayerText.h"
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

#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <cstring>
#include <optional>
#include <vector>

namespace fw {

namespace {

// General purpose flags: bit 0 encrypted, bit 11 the name is UTF-8.
constexpr uLong kFlagEncrypted = 0x0001;
constexpr uLong kFlagUtf8 = 0x0800;

// The traditional PKWARE encryption. The library's own is not used: the
// Debian build reads zlib's 32-bit CRC table through 64-bit pointers and so
// makes archives no other program opens. The cipher is this small.
class ZipCrypto {
public:
    explicit ZipCrypto(const QByteArray& password)
    {
        // The password is run through the key update byte by byte, so the starting state depends
        // on its whole length and order. The state then moves with the data, so an entry needs a
        // fresh object.
        for (const char c : password)
            update(static_cast<uint8_t>(c));
    }
    uint8_t Encrypt(uint8_t plain)
    {
        // The stream byte has to be taken before update(), which changes the key it comes from.
        const uint8_t t = stream();
        update(plain);
        return plain ^ t;
    }
    uint8_t Decrypt(uint8_t cipher)
    {
        // The keys advance with the recovered plain byte, as Encrypt advances them with the
        // original one. Bytes must therefore pass through in order with none left out, or what
        // follows decrypts to noise.
        const uint8_t plain = cipher ^ stream();
        update(plain);
        return plain;
    }

private:
    static uint32_t crcStep(uint32_t crc, uint8_t b)
    {
        // Built once, on the first call. An entry is its index after eight shift-and-xor steps:
        // 128 shifts down to 1 in seven steps and the eighth gives 0xEDB88320, so that is
        // table[128].
        static const std::array<uint32_t, 256> table = [] {
            std::array<uint32_t, 256> t{};
            for (uint32_t n = 0; n < 256; ++n) {
                uint32_t c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();
        // A bare CRC-32 step without the inversion before and after that zlib's crc32() applies;
        // the cipher needs it in this form.
        return table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    }
    uint8_t stream() const
    {
        // With t held to 16 bits the product below stays under 2^32, so no carry is lost before
        // its second byte is taken.
        const uint32_t t = (m_k2 | 2) & 0xFFFF;
        return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    }
    void update(uint8_t c)
    {
        // The order matters: the second key uses the low byte of the new first key, and the third
        // uses the top byte of the new second key. The multiplication is meant to wrap at 32 bits.
        m_k0 = crcStep(m_k0, c);
        m_k1 = (m_k1 + (m_k0 & 0xFF)) * 134775813u + 1;
        m_k2 = crcStep(m_k2, static_cast<uint8_t>(m_k1 >> 24));
    }
    uint32_t m_k0 = 0x12345678, m_k1 = 0x23456789, m_k2 = 0x34567890;
};

// Raw deflate of the whole buffer at the default level; empty on failure
// (an empty input deflates to a few bytes, never to none).
QByteArray deflateRaw(const QByteArray& data)
{
    z_stream z{};
    // Negative window bits give a raw deflate stream without zlib header or trailer, which is the
    // form a ZIP entry holds.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst case for a single Z_FINISH call, so one call is enough and any
    // status but Z_STREAM_END below means failure.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return {};
    out.resize(static_cast<qsizetype>(produced));
    return out;
}

// The header keeps the handle as a void pointer, so its users need no minizip header; this and
// unzOf turn it back.
zipFile zipOf(void* p) { return static_cast<zipFile>(p); }
unzFile unzOf(void* p) { return static_cast<unzFile>(p); }

// The entry name as stored: ASCII names as they are (and flagged as
// nothing more), others as UTF-8 with the UTF-8 flag.
QByteArray storedName(const QString& name, bool* utf8)
{
    const QByteArray bytes = name.toUtf8();
    *utf8 = false;
    // In UTF-8 a byte of 0x80 or more occurs only in a non-ASCII character: "a.txt" leaves the
    // flag off, while "é.txt" starts with 0xC3 and sets it.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            *utf8 = true;
    return bytes;
}

zip_fileinfo fileInfoNow()
{
    // dosDate stays 0, so minizip builds the stamp from tmz_date, whose months count from 0
    // (January is 0) while the year is given in full.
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
    // A letter and a colon at the front name a drive, so "C:x" is refused here, while "1:x" passes
    // this test. Writer and reader share the rule, so what the writer adds is also accepted by
    // Open.
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return false;
    return true;
}

// ---- Writer ----

ZipWriter::~ZipWriter() { Discard(); }

bool ZipWriter::Create(const QString& path)
{
    // An archive still in progress is dropped together with its temporary file. The password is
    // kept, so SetPassword may come before or after Create; it applies to the entries added after
    // it.
    Discard();
    m_path = path;
    // Reserve a temporary name beside the target, so the final rename
    // stays on one file system.
    QTemporaryFile reserve(QFileInfo(path).absolutePath() + QStringLiteral("/.zip-XXXXXX"));
    // The file must outlive this local object; from here on Commit or Discard has to move or
    // remove it.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        return false;
    // The real name, with the X's filled in, is known only once the file has been opened.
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
    // The whole file is held in memory, because AddBytes needs the CRC and the compressed size
    // before it writes the entry.
    return AddBytes(in.readAll(), name);
}

bool ZipWriter::AddBytes(const QByteArray& bytes, const QString& name)
{
    // Names are compared exactly, case included. Duplicates are refused here because Open rejects
    // an archive in which two entries share a name.
    if (!m_zip || !IsPlainEntryName(name) || HasEntry(name))
        return false;
    bool utf8 = false;
    const QByteArray stored = storedName(name, &utf8);
    const zip_fileinfo info = fileInfoNow();
    // Taken over the plain bytes, before compression and encryption; it goes into the encryption
    // header as well as into the archive's directory.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    QByteArray data = deflateRaw(bytes);
    if (data.isEmpty())
        return false;
    uLong flags = utf8 ? kFlagUtf8 : 0;
    if (!m_password.isEmpty()) {
        // Twelve bytes of header, the last two the high bytes of the CRC
        // (no data descriptor follows), then the data, all encrypted.
        ZipCrypto crypto(m_password);
        QByteArray head(12, '\0');
        // The random bytes pass through the cipher first and so stir the keys: equal contents
        // under one password would otherwise encrypt alike.
        for (int i = 0; i < 10; ++i)
            head[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
        // A CRC of 0x12345678 puts 0x34 here and 0x12 in the last byte, the one extractCurrent
        // compares to test the password.
        head[10] = static_cast<char>((crc >> 16) & 0xFF);
        head[11] = static_cast<char>((crc >> 24) & 0xFF);
        // The header goes in front before encryption, since the keys must run through header and
        // data as one stream. The stored size thus includes these twelve bytes.
        data.prepend(head);
        for (char& c : data)
            c = static_cast<char>(crypto.Encrypt(static_cast<uint8_t>(c)));
        flags |= kFlagEncrypted;
    }
    // Written raw: made by version 2.0 on MS-DOS, as the traditional
    // archivers write, deflated at the default level.
    if (zipOpenNewFileInZip4_64(zipOf(m_zip), stored.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 20, flags,
                                0) != ZIP_OK)
        return false;
    // The entry is closed even when the write failed, so minizip is not left inside an open entry.
    // The name is recorded only when both steps succeed.
    const bool written =
        zipWriteInFileInZip(zipOf(m_zip), data.constData(), static_cast<unsigned>(data.size())) == ZIP_OK;
    // For raw data minizip cannot work out the plain size and the CRC itself, so they are handed
    // over here.
    const bool closed = zipCloseFileInZipRaw64(zipOf(m_zip), static_cast<ZPOS64_T>(bytes.size()), crc) == ZIP_OK;
    if (written && closed)
        m_names << name;
    return written && closed;
}

bool ZipWriter::Commit()
{
    if (!m_zip)
        return false;
    const bool closed = zipClose(zipOf(m_zip), nullptr) == ZIP_OK;
    // zipClose frees the handle whether or not it succeeds, so it must be forgotten at once;
    // otherwise the Discard in the destructor would close it a second time.
    m_zip = nullptr;
    bool moved = false;
    if (closed) {
        // The temporary file was made private; the package gets the
        // permissions of any file the user makes.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(QFile::encodeName(m_tempPath).constData(), 0666 & ~mask);
        // rename() replaces an existing file in one step.
        moved = std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_path).constData()) == 0;
    }
    // Covers a failed close as well as a failed rename. The writer ends up closed either way, and
    // a new archive needs another Create.
    if (!moved)
        QFile::remove(m_tempPath);
    m_tempPath.clear();
    m_names.clear();
    return moved;
}

void ZipWriter::Discard()
{
    // The handle is closed first, because zipClose still writes the directory into the file that
    // is about to go; its result does not matter. With nothing open the function does nothing, and
    // after Commit the cleared m_tempPath keeps it from touching the finished archive.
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
    // Closing also empties Entries(), but keeps the password and m_error, so the reason for a
    // failure can still be read afterwards.
    if (m_unz) {
        unzClose(unzOf(m_unz));
        m_unz = nullptr;
    }
    m_entries.clear();
}

// Always returns false, so that callers can report, close and leave in one statement.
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
        return fail(fw::TextOf(LayerText::ZipNotReadable));
    // The sum of the sizes the directory declares. extractCurrent refuses data beyond an entry's
    // declared size, so the limits checked here also bound what reaches the disk.
    uint64_t total = 0;
    int status = unzGoToFirstFile(unzOf(m_unz));
    // An archive reported as having no first entry is valid: Open succeeds and Entries() is empty.
    if (status == UNZ_END_OF_LIST_OF_FILE)
        return true;
    while (status == UNZ_OK) {
        // Tested before the next entry is read, so with the default limit 4096 entries pass and
        // one more fails.
        if (m_entries.size() >= limits.maxEntries)
            return fail(fw::TextOf(LayerText::ZipTooManyEntries));
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(unzOf(m_unz), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(fw::TextOf(LayerText::ZipDamagedDirectory));
        // minizip ends the name with a zero only when it fits the buffer, so the length test must
        // come before strlen. A shorter strlen means a zero byte inside the name.
        if (info.size_filename >= sizeof name || std::strlen(name) != info.size_filename)
            return fail(fw::TextOf(LayerText::ZipNameNotText));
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
        e.crc = static_cast<uint32_t>(info.crc);
        e.dosTime = static_cast<uint32_t>(info.dosDate & 0xFFFF);
        if (!IsPlainEntryName(e.name))
            return fail(fw::TextOf(LayerText::ZipNameNotPlain, {e.name}));
        // Decoded names are compared, since extraction writes under them: two entries with one
        // name would overwrite each other. The search is linear per entry, with maxEntries keeping
        // it bounded.
        for (const ZipEntryInfo& other : m_entries)
            if (other.name == e.name)
                return fail(fw::TextOf(LayerText::ZipNameTwice, {e.name}));
        // Stored (0) and deflated data are the two forms extractCurrent can read; it treats
        // whatever is not deflated as stored.
        if (e.method != 0 && e.method != Z_DEFLATED)
            return fail(fw::TextOf(LayerText::ZipUnknownCompression, {e.name}));
        if (e.uncompressedSize > limits.maxEntrySize)
            return fail(fw::TextOf(LayerText::ZipEntryTooLarge, {e.name}));
        // With the default limits eight entries of exactly 64 MiB reach 512 MiB and pass; a ninth
        // holding a single byte does not.
        total += e.uncompressedSize;
        if (total > limits.maxTotalSize)
            return fail(fw::TextOf(LayerText::ZipTooLargeTogether));
        m_entries << e;
        status = unzGoToNextFile(unzOf(m_unz));
    }
    // The walk has to stop at the end of the list; another status means the directory broke off.
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return fail(fw::TextOf(LayerText::ZipDamagedDirectory));
    return true;
}

// minizip's cursor must already stand on this entry, which ExtractAll sees to. Once the output
// file is open, errors are gathered in `ok` so that a single block at the end cleans up.
bool ZipReader::extractCurrent(const ZipEntryInfo& entry, const QString& folder)
{
    const bool encrypted = (entry.flags & kFlagEncrypted) != 0;
    if (encrypted && m_password.isEmpty())
        return fail(fw::TextOf(LayerText::ZipEncrypted, {entry.name}));
    // The bytes are taken raw and decrypted and inflated here.
    int method = 0, level = 0;
    // The last argument asks for raw data: minizip then neither inflates nor compares the CRC, so
    // both are done below.
    if (unzOpenCurrentFile2(unzOf(m_unz), &method, &level, 1) != UNZ_OK)
        return fail(fw::TextOf(LayerText::ZipCannotOpenEntry, {entry.name}));
    // Plain joining works because ExtractAll makes the folder end in "/" and Open has let through
    // plain names only.
    const QString target = folder + entry.name;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        unzCloseCurrentFile(unzOf(m_unz));
        return fail(fw::TextOf(LayerText::ZipCannotWriteEntry, {entry.name}));
    }
    std::optional<ZipCrypto> crypto;
    if (encrypted)
        crypto.emplace(m_password);
    z_stream z{};
    const bool deflated = method == Z_DEFLATED;
    bool ok = !deflated || inflateInit2(&z, -MAX_WBITS) == Z_OK;
    if (!ok)
        m_error = fw::TextOf(LayerText::ZipCannotOpenEntry, {entry.name});
    // Both buffers are of fixed size, so memory use does not grow with the entry.
    std::vector<char> buffer(64 * 1024);
    std::vector<char> inflated(256 * 1024);
    uint64_t done = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    int headLeft = encrypted ? 12 : 0;
    uint8_t lastHeadByte = 0;
    bool ended = false;
    // Stored and inflated data both leave through here, so that length, CRC and file stay in step.
    // The length is tested before writing: the file never gets more bytes than declared.
    auto put = [&](const char* p, size_t n) {
        done += n;
        // Data longer than the directory says is a lie: stop at once.
        if (done > entry.uncompressedSize) {
            m_error = fw::TextOf(LayerText::ZipEntryTooLong, {entry.name});
            return false;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n));
        if (out.write(p, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
            m_error = fw::TextOf(LayerText::ZipCannotWriteEntry, {entry.name});
            return false;
        }
        return true;
    };
    while (ok) {
        const int n = unzReadCurrentFile(unzOf(m_unz), buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            ok = false;
            m_error = fw::TextOf(LayerText::ZipEntryDamaged, {entry.name});
            break;
        }
        if (n == 0)
            break;
        char* p = buffer.data();
        size_t len = static_cast<size_t>(n);
        // The whole chunk is decrypted in place, header included, and the key state carries over
        // to the next chunk.
        if (crypto) {
            for (size_t i = 0; i < len; ++i)
                p[i] = static_cast<char>(crypto->Decrypt(static_cast<uint8_t>(p[i])));
        }
        // The twelve header bytes may be split between two reads, so headLeft lives outside the
        // read loop. They are used up here and never reach the output.
        while (headLeft > 0 && len > 0) {
            lastHeadByte = static_cast<uint8_t>(*p);
            ++p;
            --len;
            if (--headLeft == 0) {
                // The check byte: the CRC's high byte, or with a data
                // descriptor the high byte of the time.
                const bool descriptor = (entry.flags & 0x0008) != 0;
                // A CRC of 0x12345678 gives 0x12. One byte lets about one wrong password in 256
                // through; such a case is left to inflate and the final CRC, whose message
                // therefore names both causes.
                const uint8_t expected = descriptor ? static_cast<uint8_t>(entry.dosTime >> 8)
                                                    : static_cast<uint8_t>(entry.crc >> 24);
                if (lastHeadByte != expected) {
                    ok = false;
                    m_error = fw::TextOf(LayerText::ZipWrongPassword, {entry.name});
                }
            }
        }
        if (!ok || len == 0)
            continue;
        if (!deflated) {
            ok = put(p, len);
            continue;
        }
        if (ended)
            continue; // bytes after the end of the stream are passed over
        z.next_in = reinterpret_cast<Bytef*>(p);
        z.avail_in = static_cast<uInt>(len);
        // A chunk can inflate to more than one output buffer, so this repeats until the input is
        // used up, the stream ends or an error occurs.
        while (ok && z.avail_in > 0 && !ended) {
            z.next_out = reinterpret_cast<Bytef*>(inflated.data());
            z.avail_out = static_cast<uInt>(inflated.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                ok = false;
                m_error = fw::TextOf(LayerText::ZipDamagedOrPassword, {entry.name});
                break;
            }
            const size_t produced = inflated.size() - z.avail_out;
            if (produced > 0)
                ok = put(inflated.data(), produced);
            ended = status == Z_STREAM_END;
        }
    }
    if (deflated)
        inflateEnd(&z);
    unzCloseCurrentFile(unzOf(m_unz));
    // Catches data that stops early: an incomplete encryption header, a deflate stream without its
    // end, too few bytes or a wrong CRC. Testing `ok` first keeps a more exact message set
    // earlier.
    if (ok && (headLeft > 0 || (deflated && !ended) || done != entry.uncompressedSize || crc != entry.crc)) {
        ok = false;
        m_error = fw::TextOf(LayerText::ZipDamagedOrPassword, {entry.name});
    }
    out.close();
    if (!ok) {
        // The partial file goes, and closing the reader means that a further attempt has to begin
        // with Open.
        out.remove();
        const QString why = m_error;
        Close();
        m_error = why;
    }
    return ok;
}

bool ZipReader::ExtractAll(const QString& folder)
{
    // m_error is left alone, so a call after a failure still shows the first reason.
    if (!m_unz)
        return false;
    const QString dir = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!QFileInfo(dir).isDir())
        return fail(fw::TextOf(LayerText::ZipNoFolder));
    if (m_entries.isEmpty())
        return true;
    if (unzGoToFirstFile(unzOf(m_unz)) != UNZ_OK)
        return fail(fw::TextOf(LayerText::ZipDamagedDirectory));
    // Entry i of m_entries is paired with minizip's i-th directory entry, so the steps here must
    // match those in Open. Files extracted before a failing entry stay in the folder.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (i > 0 && unzGoToNextFile(unzOf(m_unz)) != UNZ_OK)
            return fail(fw::TextOf(LayerText::ZipDamagedDirectory));
        // A copy, because a failure in extractCurrent closes the reader and empties m_entries.
        const ZipEntryInfo entry = m_entries.at(i);
        if (!extractCurrent(entry, dir))
            return false;
    }
    return true;
}

} // namespace fw
