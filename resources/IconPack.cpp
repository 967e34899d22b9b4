/*
 * Joins the numbered "DI" files of one folder into a single pack. The scan gives a map from number
 * to file name and the largest number, which fixes the size of the entry table before any icon
 * data is added. The builder then walks the numbers upward, fills the entry of each icon and
 * appends its data, so the offsets grow with the numbers.
 */
#include "resources/IconPack.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/text/StrToL.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kEntrySize = 16;
constexpr qsizetype kIconHeaderSize = 6;
// The pack is built in memory; beyond this the packing stops.
constexpr qint64 kMaxPack = 1024LL * 1024 * 1024;

QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + QLatin1Char('/'); }

bool isIconName(const QString& name) { return name.left(2).compare(QLatin1String("DI"), Qt::CaseInsensitive) == 0; }

} // namespace

int ScanIconFiles(const QString& folder, QMap<int, QString>& files)
{
    files.clear();
    int largest = 0;
    if (!QFileInfo(folder).isDir())
        return largest;
    // A name whose four characters give no number counts as whatever StrToL returns for them.
    for (const QString& name : fw::ListFolder(folder, fw::ListFiles)) {
        if (!isIconName(name))
            continue;
        const int id = int(StrToL(QStringView(name).mid(2, 4), 10));
        files.insert(id, name);
        largest = std::max(largest, id);
    }
    return largest;
}

int BuildIconLibraryBin(const QString& folder)
{
    const QString dir = withSlash(folder);
    const QString output = dir + QStringLiteral("ICO000.bin");
    QMap<int, QString> files;
    // One entry for each number from 0 to the largest, gaps included: with 5 as the largest, m is
    // 6 and the data starts at 8 + 16 * 6 = 104. A folder without icons still yields one zero
    // entry.
    const int m = ScanIconFiles(dir, files) + 1;
    const qsizetype headerSize = kHeaderSize + kEntrySize * m;
    QByteArray pack(headerSize, '\0');
    QStringList packed;
    auto* head = reinterpret_cast<uchar*>(pack.data());
    for (int id = 0; id < m; ++id) {
        const auto it = files.constFind(id);
        if (it == files.constEnd() || !isIconName(it.value()))
            continue;
        QFile in(dir + it.value());
        if (!in.open(QIODevice::ReadOnly) || in.size() < kIconHeaderSize || pack.size() + in.size() > kMaxPack)
            break;
        const QByteArray icon = in.readAll();
        if (icon.size() != in.size())
            break;
        const auto* b = reinterpret_cast<const uchar*>(icon.constData());
        // Appending can move the pack's storage, so the pointer is taken again for each icon.
        head = reinterpret_cast<uchar*>(pack.data());
        uchar* entry = head + kHeaderSize + kEntrySize * id;
        qToLittleEndian<quint16>(0, entry);
        // High byte first in the icon, low byte first in the pack: bytes 1 and 44 are 300.
        qToLittleEndian<quint16>(quint16(b[0] * 256 + b[1]), entry + 2);
        qToLittleEndian<quint16>(quint16(b[2] * 256 + b[3]), entry + 4);
        // Taken before the append, so this is the offset from the start of the pack at which the
        // icon's data begins.
        qToLittleEndian<quint32>(quint32(pack.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(icon.size() - kIconHeaderSize), entry + 12);
        pack.append(icon.constData() + kIconHeaderSize, icon.size() - kIconHeaderSize);
        packed << dir + it.value();
    }
    head = reinterpret_cast<uchar*>(pack.data());
    qToLittleEndian<quint16>(0, head);
    qToLittleEndian<quint16>(quint16(m), head + 2);
    qToLittleEndian<quint32>(quint32(pack.size()), head + 4);
    if (!fw::WriteFileAtomic(output, pack))
        return 0;
    for (const QString& path : packed)
        QFile::remove(path);
    return 1;
}
