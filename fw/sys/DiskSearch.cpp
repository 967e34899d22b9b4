#include "fw/sys/DiskSearch.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace fw {

namespace {
QString g_sysfsRoot;
QString g_mountInfoPath;
} // namespace

QString SysfsRoot() { return g_sysfsRoot.isEmpty() ? QStringLiteral("/sys") : g_sysfsRoot; }
void SetSysfsRoot(const QString& root) { g_sysfsRoot = root; }
QString MountInfoPath() { return g_mountInfoPath.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : g_mountInfoPath; }
void SetMountInfoPath(const QString& path) { g_mountInfoPath = path; }

std::vector<DiskIdentity> RemovableUsbDisks(const QString& sysfsRoot)
{
    std::vector<DiskIdentity> disks;
    const QDir block(sysfsRoot + QStringLiteral("/block"));
    // The entries are links into the device tree; hidden and dot entries
    // are no disks.
    const QStringList names = block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        DiskIdentity id = DiskIdentityOf(name, sysfsRoot);
        if (id.valid && id.removable && id.usb)
            disks.push_back(std::move(id));
    }
    std::sort(disks.begin(), disks.end(),
              [](const DiskIdentity& a, const DiskIdentity& b) { return a.name < b.name; });
    return disks;
}

namespace {

QString readLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine(64)).trimmed();
}

// mountinfo writes blanks, tabs, line ends and backslashes of a path as
// octal escapes ("\040").
QString unescapeMountPath(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            const bool octal = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; });
            const int value = digits.toInt(nullptr, 8);
            if (octal && value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

} // namespace

QStringList MountPointsOf(const DiskIdentity& disk, const QString& mountInfoPath)
{
    QStringList mounts;
    if (!disk.valid)
        return mounts;
    // "major:minor" of the disk and of each partition (a folder of the
    // disk's entry that holds a "partition" file).
    QSet<QString> devices;
    if (const QString d = readLine(disk.sysfsPath + QStringLiteral("/dev")); !d.isEmpty())
        devices.insert(d);
    const QDir entry(disk.sysfsPath);
    for (const QString& sub : entry.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = disk.sysfsPath + '/' + sub;
        if (QFile::exists(dir + QStringLiteral("/partition"))) {
            if (const QString d = readLine(dir + QStringLiteral("/dev")); !d.isEmpty())
                devices.insert(d);
        }
    }
    QFile info(mountInfoPath);
    if (devices.isEmpty() || !info.open(QIODevice::ReadOnly))
        return mounts;
    // "36 35 8:17 / /media/user/LUMIO rw,... - vfat /dev/sdb1 rw,...":
    // the third field is the device, the fifth the mount point.
    while (!info.atEnd()) {
        const QList<QByteArray> fields = info.readLine(8192).trimmed().split(' ');
        if (fields.size() >= 5 && devices.contains(QString::fromLatin1(fields[2])))
            mounts << unescapeMountPath(fields[4]);
    }
    return mounts;
}

QString DescriptorVendor(const DiskIdentity& disk)
{
    return disk.vendor.isEmpty() ? QStringLiteral("(NULL)") : disk.vendor;
}

QString DescriptorProduct(const DiskIdentity& disk)
{
    return disk.product.isEmpty() ? QStringLiteral("(NULL)") : disk.product;
}

} // namespace fw
