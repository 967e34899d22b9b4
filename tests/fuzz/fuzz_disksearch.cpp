// Lays out what the kernel tells of two disks, from arbitrary bytes, in a
// fake sysfs of the scratch folder, with a mountinfo file, and runs the
// editor's own readers over them (not the disk library's): the search for
// removable USB disks, each disk's identity (removable flag, vendor,
// model, size, bus), and the mount points of a disk and its partitions
// read from mountinfo. The first byte: bit 0 puts "sdb" on a USB bus, bit
// 1 "sdc" as well, bits 2-3 give sdb's partitions. The parts of the rest
// are separated by "|": sdb's "removable", "device/vendor",
// "device/model", "size" and "dev", its partitions' "dev", sdc's
// "removable", then the mountinfo file. Any crash, overflow or leak is a
// finding, and so is a disk listed that is not removable on a USB bus, or
// a list out of name order.
#include "FuzzDisk.h"
#include "fw/sys/DiskSearch.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

void layOutDisk(const QString& sys, const QString& name, bool usb, const QByteArray& removable)
{
    const QString bus = fuzz::DiskBus(usb, name);
    fuzz::WriteFile(sys + bus + QStringLiteral("/removable"), removable);
    QFile::link(QStringLiteral("../") + bus, sys + QStringLiteral("block/") + name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    const QString root = fuzz::FreshFolder();
    const QString sys = root + QStringLiteral("sys/");
    const uint8_t shape = data[0];
    const QList<QByteArray> parts = fuzz::Split(fuzz::Bytes(data + 1, size - 1), "|", 10);
    QDir().mkpath(sys + QStringLiteral("block"));
    layOutDisk(sys, QStringLiteral("sdb"), shape & 1, parts.value(0));
    layOutDisk(sys, QStringLiteral("sdc"), shape & 2, parts.value(8));
    const QString disk = sys + fuzz::DiskBus(shape & 1, QStringLiteral("sdb")) + QStringLiteral("/");
    fuzz::WriteFile(disk + QStringLiteral("device/vendor"), parts.value(1));
    fuzz::WriteFile(disk + QStringLiteral("device/model"), parts.value(2));
    fuzz::WriteFile(disk + QStringLiteral("size"), parts.value(3));
    fuzz::WriteFile(disk + QStringLiteral("dev"), parts.value(4));
    for (int p = 1; p <= (shape >> 2 & 3); ++p) {
        const QString partition = disk + QStringLiteral("sdb%1/").arg(p);
        fuzz::WriteFile(partition + QStringLiteral("partition"), QByteArray::number(p));
        fuzz::WriteFile(partition + QStringLiteral("dev"), parts.value(4 + p));
    }
    const QString mountInfo = root + QStringLiteral("mountinfo");
    fuzz::WriteFile(mountInfo, parts.value(9));

    const QString sysRoot = root + QStringLiteral("sys");
    const std::vector<fw::DiskIdentity> disks = fw::RemovableUsbDisks(sysRoot);
    for (size_t i = 0; i < disks.size(); ++i) {
        const fw::DiskIdentity& d = disks[i];
        if (!d.valid || !d.removable || !d.usb || (i > 0 && !(disks[i - 1].name < d.name)))
            abort();
        if (fw::DescriptorVendor(d).isEmpty() || fw::DescriptorProduct(d).isEmpty())
            abort();
        fw::MountPointsOf(d, mountInfo);
    }
    // The identity of every disk, listed or not, and its mount points.
    for (const QString& name : {QStringLiteral("sdb"), QStringLiteral("/dev/sdc"), QStringLiteral("sdb/sdb1")}) {
        const fw::DiskIdentity d = fw::DiskIdentityOf(name, sysRoot);
        if (name.contains(u'/') && !name.startsWith(QLatin1String("/dev/")) && d.valid)
            abort(); // a name with a path is refused
        fw::MountPointsOf(d, mountInfo);
    }
    return 0;
}
