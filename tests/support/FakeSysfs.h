#pragma once
// A sysfs tree of the test's own, laid out as the kernel lays it out:
// <root>/block/<name> links into the device tree, whose path runs through a
// USB port ("usb1/1-2/...") for a USB disk.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace testsupport {

struct FakeDisk {
    QString name;              // "sdb"
    bool usb = true;           // the device path runs through a USB port
    bool removable = true;
    QString vendor = "QUOREL  "; // as the kernel shows the 8 INQUIRY bytes
    QString model = "Lumio_LCD       ";
    quint64 sectors = 512000;  // 512-byte units, as "size" counts
    QString dev = "8:16";      // major:minor; partition n has minor + n
    int partitions = 0;        // <name>1 ... <name>n
};

class FakeSysfs {
public:
    // <folder><sub>, made empty ("block" only).
    explicit FakeSysfs(const TempFolder& folder, const QString& sub = "sys") : m_root(folder.path() + sub)
    {
        QDir().mkpath(m_root + "/block");
    }
    QString root() const { return m_root; }

    // Adds (or replaces) a disk; a vendor or model of "-" leaves that file
    // out, as for a device that reports none.
    bool plug(const FakeDisk& d)
    {
        unplug(d.name);
        const QString bus = d.usb ? "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host6/target6:0:0/6:0:0:0"
                                  : "/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
        const QString dir = m_root + bus + "/block/" + d.name;
        bool ok = QDir().mkpath(dir + "/device");
        ok = ok && writeFile(dir + "/removable", d.removable ? "1\n" : "0\n");
        ok = ok && writeFile(dir + "/size", QByteArray::number(d.sectors) + "\n");
        if (d.vendor != "-")
            ok = ok && writeFile(dir + "/device/vendor", d.vendor.toLatin1() + "\n");
        if (d.model != "-")
            ok = ok && writeFile(dir + "/device/model", d.model.toLatin1() + "\n");
        ok = ok && writeFile(dir + "/dev", d.dev.toLatin1() + "\n");
        const QStringList mm = d.dev.split(':');
        for (int n = 1; n <= d.partitions; ++n) {
            const QString part = dir + '/' + d.name + QString::number(n);
            ok = ok && QDir().mkpath(part) && writeFile(part + "/partition", QByteArray::number(n) + "\n") &&
                 writeFile(part + "/dev", (mm.value(0) + ':' + QString::number(mm.value(1).toInt() + n)).toLatin1());
        }
        return ok && QFile::link(dir, m_root + "/block/" + d.name);
    }
    // Takes the disk away, as an unplug does.
    void unplug(const QString& name)
    {
        const QString link = m_root + "/block/" + name;
        const QString target = QFile::symLinkTarget(link);
        QFile::remove(link);
        if (!target.isEmpty())
            QDir(target).removeRecursively();
    }

private:
    QString m_root;
};

} // namespace testsupport
