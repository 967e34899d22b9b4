#include "resources/CUsrBinTable.h"

#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"
#include "project/ProjectTexts.h"
#include "resources/ResourceTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr char kUsrBinIndex[] = "Usrbin.qxb";
constexpr char kLuaIndex[] = "luaScript.qxb";

// The two layouts: count (16 bits) at 0, total (32 bits), the records of
// an offset and a 128-unit name. Current: total at 4, records of 260 from
// 8, the name at 4. Older: total at 8, records of 264 from 16 (4 unused
// bytes after the offset), the name at 8. The current writer keeps a
// terminating zero in the field, so the names it writes have at most 127
// units; the older layout's names are taken whole.
struct IndexLayout {
    qsizetype headerSize;
    qsizetype totalAt;
    qsizetype recordSize;
    qsizetype nameAt;
    qsizetype nameUnitsRead;
};
constexpr qsizetype kNameUnits = 128;
constexpr IndexLayout kCurrentLayout = {8, 4, 4 + 2 * kNameUnits, 4, kNameUnits - 1};
constexpr IndexLayout kOlderLayout = {16, 8, 8 + 2 * kNameUnits, 8, kNameUnits};

// The name field: UTF-16LE up to its first zero unit, at most `units` of
// them.
QString readName(const char* field, qsizetype units)
{
    QString name;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(field + 2 * i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
}

// Whether the field holds a zero unit at all.
bool nameTerminated(const char* field)
{
    for (qsizetype i = 0; i < kNameUnits; ++i)
        if (qFromLittleEndian<quint16>(field + 2 * i) == 0)
            return true;
    return false;
}

int32_t readInt32(const char* p) { return qFromLittleEndian<qint32>(p); }

void appendInt(QByteArray& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QString offsetLine(int32_t offset, const QString& name)
{
    return QString::asprintf("0x%06x-", static_cast<unsigned>(offset)) + name;
}

} // namespace

QString CUsrBinTable::folder() const { return m_pHost ? m_pHost->GetUserBinDir() : QString(); }

QString CUsrBinTable::fileOf(const QString& name) const
{
    const QString dir = folder();
    return dir.isEmpty() ? QString() : fw::FileIn(dir, name);
}

QString CUsrBinTable::indexFile(const char* name) const
{
    const QString dir = folder();
    return dir.isEmpty() ? QString() : fw::ResolvePath(dir, QString::fromLatin1(name));
}

// The records of the index file `path` of that layout (a record cut short
// ends them); false when the bytes do not hold its header. A record whose
// name is no plain file name is left out, with an error line when asked to
// `report`: the files are found by joining the names to the folder.
static bool readIndex(const QString& path, const QByteArray& bytes, const IndexLayout& layout, int32_t* total,
                      QList<__USR_BIN_INFO>* records, bool report = true)
{
    if (bytes.size() < layout.headerSize)
        return false;
    const unsigned count = qFromLittleEndian<quint16>(bytes.constData());
    *total = readInt32(bytes.constData() + layout.totalAt);
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype at = layout.headerSize + qsizetype(i) * layout.recordSize;
        if (at + layout.recordSize > bytes.size())
            break;
        const char* field = bytes.constData() + at + layout.nameAt;
        const __USR_BIN_INFO record{readInt32(bytes.constData() + at), readName(field, layout.nameUnitsRead)};
        // A field the writer cannot have written: its name is taken as the
        // writer would have cut it, and said so.
        if (report && layout.nameUnitsRead < kNameUnits && !nameTerminated(field))
            PrintOutput(OutputTextOf(kTextIndexNameUnterminated,
                                     {QString::number(i + 1), path, QString::number(kNameUnits),
                                      QString::number(layout.nameUnitsRead)}));
        if (record.strName.isEmpty() || fw::IsPlainFileName(record.strName))
            records->append(record);
        else if (report)
            PrintOutput(FillTextMarkers(ResourceText(kTextEntryNotPlain),
                                        {QString::number(i + 1), path, record.strName}));
    }
    return true;
}

// readIndex of the file at `path`, named `shown` in its lines: no more of
// it is read than the 16-bit count of records can list. False also when
// the file cannot be opened (*opened false then).
static bool readIndexFile(const QString& path, const QString& shown, const IndexLayout& layout, int32_t* total,
                          QList<__USR_BIN_INFO>* records, bool report = true, bool* opened = nullptr)
{
    QFile file(path);
    const bool open = !path.isEmpty() && file.open(QIODevice::ReadOnly);
    if (opened)
        *opened = open;
    if (!open)
        return false;
    const QByteArray bytes = file.read(layout.headerSize + 0xFFFF * qint64(layout.recordSize));
    return readIndex(shown, bytes, layout, total, records, report);
}

void CUsrBinTable::loadIndex(const char* name, bool userFiles)
{
    m_list.clear();
    const QString path = indexFile(name);
    QList<__USR_BIN_INFO> records;
    if (!readIndexFile(path, m_pHost->SavedPath(path), kCurrentLayout, &m_nTotal, &records))
        return;
    const QString folder = m_pHost->GetUserBinDir();
    for (const __USR_BIN_INFO& info : records) {
        if (userFiles)
            PrintOutput(offsetLine(info.nOffset, info.strName));
        else if (!QFileInfo(fw::ResolvePath(folder, info.strName)).isFile())
            continue;
        m_list.append(info);
    }
}

bool CUsrBinTable::saveIndex(const char* name)
{
    const QString path = indexFile(name);
    if (path.isEmpty())
        return true;
    QByteArray out;
    appendInt(out, static_cast<uint32_t>(m_list.size()), 2);
    appendInt(out, 0, 2);
    appendInt(out, static_cast<uint32_t>(m_nTotal), 4);
    for (const __USR_BIN_INFO& info : m_list) {
        appendInt(out, static_cast<uint32_t>(info.nOffset), 4);
        // The field keeps a terminating zero: longer names are cut, and a
        // cut through a surrogate pair drops its first half. A name that
        // fits is written as it stands, whatever its units, so that reading
        // and writing it again changes nothing.
        QString stored = info.strName;
        if (stored.size() > kNameUnits - 1) {
            stored.truncate(kNameUnits - 1);
            if (stored.back().isHighSurrogate())
                stored.chop(1);
        }
        for (qsizetype i = 0; i < kNameUnits; ++i)
            appendInt(out, i < stored.size() ? stored.at(i).unicode() : 0, 2);
    }
    return fw::WriteFileAtomic(path, out);
}

void CUsrBinTable::upgradeIndex(const char* name, bool userFiles)
{
    m_list.clear();
    const QString path = indexFile(name);
    bool opened = false;
    const bool read = readIndexFile(path, m_pHost->SavedPath(path), kOlderLayout, &m_nTotal, &m_list, true, &opened);
    if (!opened)
        return;
    if (read && userFiles) {
        for (const __USR_BIN_INFO& info : m_list)
            PrintOutput(offsetLine(info.nOffset, info.strName));
    }
    saveIndex(name);
}

QStringList CUsrBinTable::IndexedNames(Index index, bool olderLayout) const
{
    const QString path = indexFile(index == UserFileIndex ? kUsrBinIndex : kLuaIndex);
    int32_t total = 0;
    QList<__USR_BIN_INFO> records;
    if (!readIndexFile(path, path, olderLayout ? kOlderLayout : kCurrentLayout, &total, &records, false))
        return {};
    QStringList names;
    for (const __USR_BIN_INFO& record : records)
        if (!record.strName.isEmpty())
            names << record.strName;
    return names;
}

void CUsrBinTable::LoadUsrBinIndex() { loadIndex(kUsrBinIndex, true); }
void CUsrBinTable::LoadLuaIndex() { loadIndex(kLuaIndex, false); }
bool CUsrBinTable::SaveUsrBinIndex() { return saveIndex(kUsrBinIndex); }
bool CUsrBinTable::SaveLuaIndex() { return saveIndex(kLuaIndex); }
void CUsrBinTable::UpgradeUsrBinIndex() { upgradeIndex(kUsrBinIndex, true); }
void CUsrBinTable::UpgradeLuaIndex() { upgradeIndex(kLuaIndex, false); }

namespace {

// The joined outputs are read whole; files listed from an index may have
// grown on disk since they were added, so the whole is bounded.
constexpr qint64 kMaxJoinedOutput = 256LL * 1024 * 1024;

QString fileNameOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

QString treeText(int32_t offset, const QString& name)
{
    return QString::asprintf("0x%06X_", static_cast<unsigned>(offset)) + name;
}

constexpr qsizetype kTreePrefix = 9; // "0x%06X_"

} // namespace

uint32_t CUsrBinTable::GetFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? static_cast<uint32_t>(info.size() & 0xFFFFFFFF) : 0;
}

bool CUsrBinTable::copyIn(const QString& path, const QString& name)
{
    // A new file under its own name: another in a case of its own stays.
    const QString target = folder() + name;
    if (QFileInfo::exists(target) || !fw::CopyFileAtomic(path, target)) {
        PrintOutput(ResourceText(kTextFileExists));
        return false;
    }
    return true;
}

qint64 CUsrBinTable::sourceSize(const QString& path) const
{
    QFile file(path);
    if (path.isEmpty() || folder().isEmpty() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

// The record keeps a terminating zero in its 128 units: longer names are
// refused, never cut.
static bool nameFitsRecord(const QString& name)
{
    if (!name.isEmpty() && name.size() < kNameUnits)
        return true;
    PrintOutput(ResourceText(kTextFailed) + name);
    return false;
}

QString CUsrBinTable::AddUserBin(const QString& path)
{
    const qint64 size = sourceSize(path);
    if (size < 0)
        return {};
    if (size == 0) {
        PrintOutput(ResourceText(kTextFileSizeZero));
        return {};
    }
    if (size > kCapacity || m_nTotal + size > kCapacity) {
        PrintOutput(ResourceText(kTextFileTooLarge));
        return {};
    }
    const QString name = fileNameOf(path);
    if (!nameFitsRecord(name) || !copyIn(path, name))
        return {};
    m_list.append({m_nTotal, name});
    m_nTotal += static_cast<int32_t>(size);
    return treeText(m_list.back().nOffset, name);
}

QString CUsrBinTable::AddLuaScript(const QString& path)
{
    const qint64 size = sourceSize(path);
    if (size < 0)
        return {};
    const QString name = fileNameOf(path);
    if (!nameFitsRecord(name))
        return {};
    const __USR_BIN_INFO record{m_nTotal, name};
    if (QFileInfo::exists(fileOf(name)))
        RemoveLuaScript(name);
    if (!copyIn(path, name))
        return {};
    m_list.append(record);
    m_nTotal += static_cast<int32_t>(size);
    return name;
}

int CUsrBinTable::removeNamed(const QString& name)
{
    const QString dir = folder();
    for (qsizetype i = 0; i < m_list.size();) {
        if (m_list[i].strName != name) {
            ++i;
            continue;
        }
        m_list.removeAt(i);
        const QString file = fileOf(name);
        if (dir.isEmpty() || !QFileInfo(file).isFile())
            continue;
        const uint32_t size = GetFileSize(file);
        if (static_cast<uint32_t>(m_nTotal) >= size && m_nTotal >= 0)
            m_nTotal -= static_cast<int32_t>(size);
        QFile::remove(file);
        return 1;
    }
    return 0;
}

int CUsrBinTable::RemoveUserBin(const QString& treeTextOfFile) { return removeNamed(treeTextOfFile.mid(kTreePrefix)); }

int CUsrBinTable::RemoveLuaScript(const QString& name) { return removeNamed(name); }

const __USR_BIN_INFO* CUsrBinTable::FindFile(const QString& treeTextOfFile) const
{
    const QString name = treeTextOfFile.mid(kTreePrefix);
    for (const __USR_BIN_INFO& info : m_list)
        if (info.strName == name)
            return &info;
    return nullptr;
}

void CUsrBinTable::RecalcOffsets()
{
    const QString dir = folder();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    int64_t running = 0;
    for (__USR_BIN_INFO& info : m_list) {
        const uint32_t size = GetFileSize(fileOf(info.strName));
        if (size == 0)
            continue;
        info.nOffset = static_cast<int32_t>(running);
        running += size;
        m_nTotal = static_cast<int32_t>(running);
    }
}

bool CUsrBinTable::buildJoined(const char* outputName)
{
    const QString dir = folder();
    if (m_list.isEmpty())
        return true;
    if (dir.isEmpty() || !m_pHost)
        return false;
    QByteArray joined;
    bool ok = true;
    for (const __USR_BIN_INFO& info : m_list) {
        const QString path = fileOf(info.strName);
        QFile in(path);
        // A file left out moves every later one off its recorded offset;
        // its line says which file, and why. One that cannot be looked at
        // (its disk taken away) is not missing.
        if (const int why = fw::LookUpFailure(path)) {
            PrintOutput(ResourceText(kTextFailed) + QLatin1Char(' ') + info.strName + QStringLiteral(": ") +
                        FailureReasonText(why));
            ok = false;
            continue;
        }
        if (!QFileInfo::exists(path)) {
            PrintOutput(OutputTextOf(kTextCompileFileMissing, {m_pHost->SavedPath(path)}));
            ok = false;
            continue;
        }
        if (!in.open(QIODevice::ReadOnly)) {
            PrintOutput(ResourceText(kTextFailed) + QLatin1Char(' ') + info.strName + QStringLiteral(": ") +
                        FailureReasonText(fw::ReadFailureReason(path)));
            ok = false;
            continue;
        }
        if (joined.size() + in.size() > kMaxJoinedOutput) {
            PrintOutput(ResourceText(kTextFailed) + QLatin1Char(' ') + info.strName);
            ok = false;
            break;
        }
        joined += in.readAll();
    }
    const QString output = m_pHost->GetModuleOutputDir() + QLatin1String(outputName);
    if (!fw::WriteFileAtomic(output, joined)) {
        PrintOutput(ResourceText(kTextFailed) + QLatin1Char(' ') + output);
        ok = false;
    }
    return ok;
}

bool CUsrBinTable::BuildUsrBin() { return buildJoined("USR.BIN"); }

bool CUsrBinTable::BuildLuaMain()
{
    if (m_pHost && m_pHost->GetModelUserBin())
        return buildJoined("luamain.lua");
    return true;
}

QString CUsrBinTable::TreeText(const __USR_BIN_INFO& file) { return treeText(file.nOffset, file.strName); }
