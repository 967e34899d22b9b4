#include "fw/sys/DiskIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fw {

namespace {
QString readTrimmed(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.read(4096)).trimmed();
}
} // namespace

DiskIdentity DiskIdentityOf(const QString& name, const QString& sysfsRoot)
{
    DiskIdentity id;
    QString bare = name;
    if (bare.startsWith(QLatin1String("/dev/")))
        bare = bare.mid(5);
    if (bare.isEmpty() || bare.contains('/') || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return id;
    const QFileInfo entry(sysfsRoot + QStringLiteral("/block/") + bare);
    if (!entry.exists())
        return id;
    id.valid = true;
    id.name = bare;
    id.devicePath = QStringLiteral("/dev/") + bare;
    id.sysfsPath = entry.canonicalFilePath();
    const QString dir = entry.absoluteFilePath();
    id.removable = readTrimmed(dir + QStringLiteral("/removable")) == QLatin1String("1");
    id.vendor = readTrimmed(dir + QStringLiteral("/device/vendor"));
    id.product = readTrimmed(dir + QStringLiteral("/device/model"));
    // "size" counts 512-byte sectors whatever the disk's own sector size.
    id.sizeBytes = readTrimmed(dir + QStringLiteral("/size")).toULongLong() * 512u;
    // A USB disk's device path runs through its USB port: ".../usb1/1-1/...".
    // Only the folders below the sysfs root count, so that a root that
    // itself lies in a folder named like a bus tells nothing.
    QString below = id.sysfsPath;
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    if (!root.isEmpty() && below.startsWith(root + '/'))
        below = below.mid(root.size());
    const QStringList parts = below.split('/', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p.startsWith(QLatin1String("usb")) && p.size() > 3 && p.at(3).isDigit()) {
            id.usb = true;
            break;
        }
    }
    return id;
}

} // namespace fw
