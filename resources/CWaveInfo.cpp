/*
 * Keeps a library of sounds in a data file of its own and turns their WAV files into the module's
 * sound files. Loading and saving both run through Serialize, which fixes the order of the stored
 * parts. The checks on a WAV file share m_header: ReadWaveHeader fills it, and the kind, validity
 * and duration are then taken from it, so it describes the file looked at last. Compile walks the
 * list and converts the files that pass as mono.
 */
#include "resources/CWaveInfo.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "project/ProjectTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

VQ_IMPLEMENT_SERIAL(CWaveInfo, 0)

namespace {

// WAV files are read whole to be converted; larger ones are refused.
constexpr qint64 kMaxWaveFile = 256LL * 1024 * 1024;
// The module sound file's head.
constexpr int kModuleHeadSize = 16;
// Bytes of samples the module plays in one second.
constexpr uint32_t kBytesPerSecond = 64000;

uint32_t le32At(QByteArrayView b, qsizetype at) { return qFromLittleEndian<quint32>(b.data() + at); }

bool tagAt(QByteArrayView b, qsizetype at, const char* tag, qsizetype length)
{
    return b.size() >= at + length && std::memcmp(b.data() + at, tag, size_t(length)) == 0;
}

} // namespace

// A format chunk of 16 bytes ends at 12 + 8 + 16 = 36, which is where ParseWaveHeader looks for
// the next chunk.
bool WaveHeader::IsValid() const { return read && fmtSize == 16 && riff && wave && fmt && channels <= 2; }

WaveHeader ParseWaveHeader(QByteArrayView start, qint64 fileLength)
{
    WaveHeader h;
    if (fileLength < WaveHeader::kHeadSize || start.size() < WaveHeader::kHeadSize)
        return h;
    h.read = true;
    h.riff = tagAt(start, 0, "RIFF", 4);
    h.wave = tagAt(start, 8, "WAVE", 4);
    h.fmt = tagAt(start, 12, "fmt", 3);
    h.fmtSize = le32At(start, 16);
    h.channels = qFromLittleEndian<quint16>(start.data() + 22);
    if (tagAt(start, 36, "data", 4)) {
        h.claimedSize = le32At(start, 40);
        h.dataOffset = 44;
    } else if (tagAt(start, 36, "fact", 4) && start.size() >= 56) {
        // The fact chunk takes 8 + 4 bytes from 36, so the data chunk starts at 48, its size is at
        // 52 and its samples at 56.
        h.claimedSize = le32At(start, 52);
        h.dataOffset = 56;
    }
    // Never more than the file holds after the head.
    const qint64 held = std::max<qint64>(0, fileLength - h.dataOffset);
    // A claim of 10000 bytes in a file of 5044 with samples from 44 gives 5000.
    h.dataSize = uint32_t(std::min<qint64>(h.claimedSize, held));
    return h;
}

CWaveInfo::~CWaveInfo() { RemoveAll(); }

void CWaveInfo::RemoveAll()
{
    // Unlike clearList alone, this also starts the identifiers afresh.
    clearList();
    m_idFactory.Reset();
}

void CWaveInfo::clearList()
{
    qDeleteAll(m_list);
    m_list.clear();
}

int CWaveInfo::AddWave(const QString& title)
{
    // An identifier above the highest is not given back, as it never was.
    const int id = m_idFactory.ProduceSequenceID();
    if (id < 0 || id > kHighestId)
        return -1;
    auto* entry = new CUnit;
    entry->m_nId = id;
    entry->m_strName = ResourceKey("WAV", id) + QLatin1Char('-') + title;
    // Both names start equal, but RenameWave changes only m_strName; the file name stays the key
    // that FindWave compares and waveFile builds the path from.
    entry->m_strFileName = entry->m_strName;
    m_list.append(entry);
    return id;
}

CUnit* CWaveInfo::FindWave(const QString& name) const
{
    for (CUnit* u : m_list)
        if (SameResourceKey(u->m_strFileName, name))
            return u;
    return nullptr;
}

int CWaveInfo::RemoveWave(const QString& name)
{
    CUnit* entry = FindWave(name);
    if (!entry)
        return 0;
    // The identifier is read from the entry, so it must be released before the delete. The WAV
    // file on disk is left alone.
    m_idFactory.ReleaseID(entry->m_nId);
    m_list.removeOne(entry);
    delete entry;
    return 1;
}

int CWaveInfo::RenameWave(const QString& name, const QString& newName)
{
    CUnit* entry = FindWave(name);
    if (!entry)
        return 0;
    entry->m_strName = newName;
    return 1;
}

void CWaveInfo::Serialize(CArchive& ar)
{
    int32_t version = m_nVersion;
    ar.Exchange(version);
    m_nVersion = version;
    m_idFactory.Serialize(ar);
    // RemoveAll here would reset the identifiers that were read just above.
    if (ar.IsLoading())
        clearList();
    SerializeObjectList(ar, m_list);
}

QString CWaveInfo::DataFile() const
{
    if (!m_pHost)
        return {};
    const QString folder = m_pHost->GetWaveDir();
    return folder.isEmpty() ? QString() : fw::ResolvePath(folder, QStringLiteral("waves.data"));
}

bool CWaveInfo::Load(int version, QString* error)
{
    const QString path = DataFile();
    // Having no folder or no data file yet is no error: the library stays as it is.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FailureReasonText(fw::ReadFailureReason(path));
        return false;
    }
    // Read into a scratch library so that a damaged file leaves this one as
    // it was.
    CWaveInfo read;
    CArchive ar(file.readAll(), version);
    read.Serialize(ar);
    if (ar.HasError()) {
        if (error)
            *error = ar.ErrorString();
        return false;
    }
    clearList();
    m_nVersion = read.m_nVersion;
    m_idFactory = read.m_idFactory;
    // Swapping hands the entries over; a plain copy would leave both lists owning them, and the
    // scratch library's destructor would delete them.
    m_list.swap(read.m_list);
    return true;
}

bool CWaveInfo::Save(QString* error)
{
    const QString path = DataFile();
    if (path.isEmpty())
        return true;
    CArchive ar;
    Serialize(ar);
    return fw::WriteFileAtomic(path, ar.Data(), error);
}

int CWaveInfo::ReadWaveHeader(const QString& path)
{
    // Cleared first, so that a file that does not open leaves no values of the previous one.
    m_header = WaveHeader();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // 56 bytes cover the longer of the two heads; the true file length is passed along to bound
    // the data size.
    m_header = ParseWaveHeader(file.read(56), file.size());
    return IsValidHeader();
}

// Two channels pass the header check but still give 0 here.
int CWaveInfo::GetWaveKind(const QString& path) { return ReadWaveHeader(path) && m_header.channels == 1 ? 4 : 0; }

int CWaveInfo::CheckWaveFile(const QString& path) { return GetWaveKind(path) ? IsValidHeader() : 0; }

QString CWaveInfo::waveFile(const CUnit& entry) const
{
    const QString folder = m_pHost ? m_pHost->GetWaveDir() : QString();
    return folder.isEmpty() ? QString() : fw::ResolvePath(folder, entry.m_strFileName + QStringLiteral(".WAV"));
}

int CWaveInfo::GetWaveDuration(const QString& name)
{
    const CUnit* entry = FindWave(name);
    if (!entry || !ReadWaveHeader(waveFile(*entry)))
        return 0;
    const uint32_t s = m_header.dataSize;
    // 64000 bytes a second are 64 a millisecond: 100000 bytes give 1000 + 36000 / 64 = 1562.
    // Splitting off whole seconds avoids multiplying the full size by 1000, which would overflow
    // 32 bits.
    return int((s / kBytesPerSecond) * 1000 + (s % kBytesPerSecond) / 64);
}

bool CWaveInfo::ModuleSoundBytes(const QByteArray& wav, QByteArray* out)
{
    const WaveHeader header = ParseWaveHeader(wav, wav.size());
    if (!header.read)
        return false;
    *out = QByteArray(kModuleHeadSize, '\0');
    // dataSize was limited to what the file holds, so a claimed size that is too large does not
    // read past the end of wav.
    out->append(wav.constData() + header.dataOffset, header.dataSize);
    return true;
}

int CWaveInfo::ConvertWave(const QString& source, const QString& destination)
{
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly) || in.size() > kMaxWaveFile)
        return 0;
    const QByteArray wav = in.readAll();
    in.close();
    m_header = ParseWaveHeader(wav, wav.size());
    QByteArray out;
    if (!ModuleSoundBytes(wav, &out))
        return 0;
    return fw::WriteFileAtomic(destination, out) ? 1 : 0;
}

bool CWaveInfo::Compile()
{
    if (!m_pHost)
        return m_list.isEmpty();
    const QString output = m_pHost->GetModuleOutputDir();
    bool ok = true;
    for (const CUnit* entry : m_list) {
        const QString source = waveFile(*entry);
        // Entries whose file is absent or not mono are passed over without making the result
        // false. A failed conversion does, yet the loop goes on to the rest. Identifier 7 is
        // written as "W007.bin".
        if (!source.isEmpty() && GetWaveKind(source) == 4 &&
            !ConvertWave(source, output + QString::asprintf("W%03d.bin", entry->m_nId)))
            ok = false;
    }
    return ok;
}
