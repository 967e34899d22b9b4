#pragma once
// ZIP archives through minizip: a writer that stores files under bare entry
// names, deflated at the default level and, with a password, protected by
// the traditional PKWARE encryption; and a reader for archives from
// anywhere, which checks every entry name and size before it writes a byte
// and extracts only into the folder it is given.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace fw {

// True for a name an entry may carry: a plain file name (IsPlainFileName)
// that is no drive name ("C:...") either.
bool IsPlainEntryName(const QString& name);

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a new archive that will replace `path` when committed; the
    // archive is written beside it under a temporary name, so a failed
    // export never leaves a half-written file at the path. False when the
    // temporary file cannot be made.
    bool Create(const QString& path);
    void SetPassword(const QByteArray& password) { m_password = password; }
    bool IsOpen() const { return m_zip != nullptr; }
    // True when an entry of that name has been added.
    bool HasEntry(const QString& name) const { return m_names.contains(name); }
    // Adds the file's bytes as the entry `name` (a plain entry name); false
    // when the file cannot be read or the entry written.
    bool AddFile(const QString& file, const QString& name);
    bool AddBytes(const QByteArray& bytes, const QString& name);
    // Finishes the archive and moves it over the path; false (and nothing
    // at the path changed) when that fails.
    bool Commit();
    // Drops the archive: the temporary file goes, the path is untouched.
    void Discard();

private:
    void* m_zip = nullptr;
    QString m_path;
    QString m_tempPath;
    QByteArray m_password;
    QStringList m_names;
};

struct ZipEntryInfo {
    QString name;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t flags = 0;
    uint32_t method = 0;
    uint32_t crc = 0;
    uint32_t dosTime = 0; // the low 16 bits of the DOS date and time
};

// The bounds a reader holds an archive to.
struct ZipLimits {
    int maxEntries = 4096;
    uint64_t maxEntrySize = 64ull << 20;
    uint64_t maxTotalSize = 512ull << 20;
};

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive read-only and reads its directory: false when it
    // is no readable archive, an entry name is no plain entry name, two
    // entries share a name, or an entry or the sum of them is larger than
    // the limits allow. Error() then says why.
    bool Open(const QString& path, const ZipLimits& limits = ZipLimits());
    void SetPassword(const QByteArray& password) { m_password = password; }
    const QList<ZipEntryInfo>& Entries() const { return m_entries; }
    // Extracts every entry, in archive order, into the folder (an existing
    // folder, ending in "/") under its own name, replacing a file of that
    // name. An entry whose data is longer than its directory says, whose
    // checksum fails or that cannot be decrypted stops the extraction
    // (its partial file removed); false then.
    bool ExtractAll(const QString& folder);
    const QString& Error() const { return m_error; }
    void Close();

private:
    bool fail(const QString& why);
    bool extractCurrent(const ZipEntryInfo& entry, const QString& folder);

    void* m_unz = nullptr;
    QByteArray m_password;
    QList<ZipEntryInfo> m_entries;
    QString m_error;
};

} // namespace fw
