#include "resources/CUsrBinTable.h"

#include "app/core/CCorvaneApp.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr char kUsrBinIndex[] = "Usrbin.qxb";
constexpr char kLuaIndex[] = "luaScript.qxb";

// Current layout: count (16 bits), 0 (16 bits), total (32 bits), then
// records of an offset and a 128-unit name.
constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kNameUnits = 128;
constexpr qsizetype kRecordSize = 4 + 2 * kNameUnits;
// Older layout: count, 6 bytes, total, 4 bytes, then records of an offset,
// 4 bytes and the name.
constexpr qsizetype kOldHeaderSize = 16;
constexpr qsizetype kOldTotalAt = 8;
constexpr qsizetype kOldRecordSize = 8 + 2 * kNameUnits;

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

void CUsrBinTable::loadIndex(const char* name, bool userFiles)
{
    m_list.clear();
    const QString path = indexFile(name);
    QFile file(path);
    if (path.isEmpty() || file.size() < kHeaderSize || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const unsigned count = qFromLittleEndian<quint16>(bytes.constData());
    m_nTotal = readInt32(bytes.constData() + 4);
    const QString folder = m_pHost->GetUserBinDir();
    for (unsigned i = 0; i < count; ++i) {
        const qsizetype at = kHeaderSize + qsizetype(i) * kRecordSize;
        if (at + kRecordSize > bytes.size())
            break;
        __USR_BIN_INFO info;
        info.nOffset = readInt32(bytes.constData() + at);
        info.strName = readName(bytes.constData() + at + 4);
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
    if (bytes.size() >= kOldHeaderSize) {
        const unsigned count = qFromLittleEndian<quint16>(bytes.constData());
        m_nTotal = readInt32(bytes.constData() + kOldTotalAt);
        for (unsigned i = 0; i < count; ++i) {
            const qsizetype at = kOldHeaderSize + qsizetype(i) * kOldRecordSize;
            if (at + kOldRecordSize > bytes.size())
                break;
            __USR_BIN_INFO info;
            info.nOffset = readInt32(bytes.constData() + at);
            info.strName = readName(bytes.constData() + at + 8);
            if (userFiles)
                theApp.PrintOutput(offsetLine(info.nOffset, info.strName));
            m_list.append(info);
        }
    }
    saveIndex(name);
}

void CUsrBinTable::LoadUsrBinIndex() { loadIndex(kUsrBinIndex, true); }
void CUsrBinTable::LoadLuaIndex() { loadIndex(kLuaIndex, false); }
bool CUsrBinTable::SaveUsrBinIndex() { return saveIndex(kUsrBinIndex); }
bool CUsrBinTable::SaveLuaIndex() { return saveIndex(kLuaIndex); }
void CUsrBinTable::UpgradeUsrBinIndex() { upgradeIndex(kUsrBinIndex, true); }
void CUsrBinTable::UpgradeLuaIndex() { upgradeIndex(kLuaIndex, false); }
