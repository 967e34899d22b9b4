#include "resources/CUsrBinTable.h"

#include "app/core/CCorvaneApp.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr char kUsrBinIndex[] = "Usrbin.qxb";
constexpr char kLuaIndex[] = "luaScript.qxb";

// The two layouts: count (16 bits) at 0, total (32 bits), the records of
// an offset and a 128-unit name. Current: total at 4, records of 260 from
// 8, the name at 4. Older: total at 8, records of 264 from 16 (4 unused
// bytes after the offset), the name at 8.
struct IndexLayout {
    qsizetype headerSize;
    qsizetype totalAt;
    qsizetype recordSize;
    qsizetype nameAt;
};
constexpr qsizetype kNameUnits = 128;
constexpr IndexLayout kCurrentLayout = {8, 4, 4 + 2 * kNameUnits, 4};
constexpr IndexLayout kOlderLayout = {16, 8, 8 + 2 * kNameUnits, 8};

// The name field: UTF-16LE up to its first zero unit.
QString readName(const char* field)
{
    QString name;
    for (qsizetype i = 0; i < kNameUnits; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(field + 2 * i);
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    return name;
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

QString CUsrBinTable::indexFile(const char* name) const
{
    const QString folder = m_pHost ? m_pHost->GetUserBinDir() : QString();
    return folder.isEmpty() ? QString() : fw::ResolvePath(folder, QString::fromLatin1(name));
}

// The records of the index file `path` of that layout (a record cut short
// ends them); false when the bytes do not hold its header. A record whose
// name is no plain file name is left out with an error line: the files are
// found by joining the names to the folder.
static bool readIndex(const QString& path, const QByteArray& bytes, const IndexLayout& layout, int32_t* total,
                      QList<__USR_BIN_INFO>* records)
{
    if (bytes.size() < layout.headerSize)
        return false;
    const unsigned count = qFromLittleEndian<quint16>(bytes.constData());
    *total = readInt32(bytes.constData() + layout.totalAt);
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype at = layout.headerSize + qsizetype(i) * layout.recordSize;
        if (at + layout.recordSize > bytes.size())
            break;
        const __USR_BIN_INFO record{readInt32(bytes.constData() + at), readName(bytes.constData() + at + layout.nameAt)};
        if (record.strName.isEmpty() || fw::IsPlainFileName(record.strName))
            records->append(record);
        else
            theApp.PrintOutput(QStringLiteral("ERROR:") +
                               fw::NotPlainFileNameMessage(QStringLiteral("Entry %1 of %2").arg(i + 1).arg(path),
                                                           record.strName) +
                               QStringLiteral("; it is left out"));
    }
    return true;
}

void CUsrBinTable::loadIndex(const char* name, bool userFiles)
{
    m_list.clear();
    const QString path = indexFile(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    QList<__USR_BIN_INFO> records;
    if (!readIndex(m_pHost->SavedPath(path), file.readAll(), kCurrentLayout, &m_nTotal, &records))
        return;
    const QString folder = m_pHost->GetUserBinDir();
    for (const __USR_BIN_INFO& info : records) {
        if (userFiles)
            theApp.PrintOutput(offsetLine(info.nOffset, info.strName));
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
        // The field keeps a terminating zero: longer names are cut.
        QString stored = info.strName.left(kNameUnits - 1);
        if (!stored.isEmpty() && stored.back().isHighSurrogate())
            stored.chop(1);
        for (qsizetype i = 0; i < kNameUnits; ++i)
            appendInt(out, i < stored.size() ? stored.at(i).unicode() : 0, 2);
    }
    return fw::WriteFileAtomic(path, out);
}

void CUsrBinTable::upgradeIndex(const char* name, bool userFiles)
{
    m_list.clear();
    const QString path = indexFile(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    if (readIndex(m_pHost->SavedPath(path), bytes, kOlderLayout, &m_nTotal, &m_list) && userFiles) {
        for (const __USR_BIN_INFO& info : m_list)
            theApp.PrintOutput(offsetLine(info.nOffset, info.strName));
    }
    saveIndex(name);
}

void CUsrBinTable::LoadUsrBinIndex() { loadIndex(kUsrBinIndex, true); }
void CUsrBinTable::LoadLuaIndex() { loadIndex(kLuaIndex, false); }
bool CUsrBinTable::SaveUsrBinIndex() { return saveIndex(kUsrBinIndex); }
bool CUsrBinTable::SaveLuaIndex() { return saveIndex(kLuaIndex); }
void CUsrBinTable::UpgradeUsrBinIndex() { upgradeIndex(kUsrBinIndex, true); }
void CUsrBinTable::UpgradeLuaIndex() { upgradeIndex(kLuaIndex, false); }
