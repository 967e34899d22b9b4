#pragma once
// A machine of the scratch folder's own for the disk library: a fake sysfs
// root "sys/", device files in "dev/" and a mountinfo file, the root file
// system on sda1, unmounting that always succeeds, and the library's report
// lines dropped. Nothing reaches a real disk.
#include "FuzzSupport.h"
#include "sectorpress/RawDiskApi.h"

#include <cstdio>
#include <sys/sysmacros.h>

namespace fuzz {

// The sysfs folder of disk `name` on a USB bus or on an ATA port, below
// `root` + "sys/", relative to that folder.
inline QString DiskBus(bool usb, const QString& name)
{
    return (usb ? QStringLiteral("devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/block/")
                : QStringLiteral("devices/pci0000:00/0000:00:1f.2/ata1/host0/block/")) +
           name;
}

inline sectorpress::CDiskEnvironment DiskEnvironment(const QString& root, sectorpress::CTransportFactory transports)
{
    static FILE* sink = std::fopen("/dev/null", "w");
    sectorpress::CDiskEnvironment env;
    env.sysfsRoot = (root + QStringLiteral("sys")).toStdString();
    env.devRoot = (root + QStringLiteral("dev")).toStdString();
    env.mountInfoPath = (root + QStringLiteral("mountinfo")).toStdString();
    env.systemDevice = makedev(8, 1);
    env.transports = std::move(transports);
    env.unmount = [](const std::string&) { return 0; };
    env.out = sink;
    env.err = sink;
    return env;
}

} // namespace fuzz
