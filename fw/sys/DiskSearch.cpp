#include "fw/sys/DiskSearch.h"

#include <QDir>

#include <algorithm>

namespace fw {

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

QString DescriptorVendor(const DiskIdentity& disk)
{
    return disk.vendor.isEmpty() ? QStringLiteral("(NULL)") : disk.vendor;
}

QString DescriptorProduct(const DiskIdentity& disk)
{
    return disk.product.isEmpty() ? QStringLiteral("(NULL)") : disk.product;
}

} // namespace fw
