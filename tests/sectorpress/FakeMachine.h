#pragma once
// A machine of the test's own for the raw disk code: a fake sysfs tree
// describes its disks, files hold their sectors, and an emulated SCSI
// target, written from the command tables, answers INQUIRY, READ
// CAPACITY(10) and READ(10) on the open descriptor.
#include "TestSupport.h"
#include "sectorpress/RawDiskApi.h"
#include "sectorpress/ScsiTransport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace disksupport {

using namespace testsupport;
using namespace sectorpress;


inline constexpr uint64_t MiB = 1ull << 20;

inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// One emulated SCSI disk: its INQUIRY identity, its block length and the
// commands it was sent.
struct EmulatedDisk {
    QByteArray inquiry;
    uint32_t blockLength = 512;
    bool failCommands = false;
    bool takesNoScsi = false; // every command is refused as SG_IO is by a loop device
    std::vector<QByteArray> commands;
};

inline QByteArray standardInquiry(uint8_t removable, const char* vendor8, const char* product16)
{
    QByteArray d(36, '\0');
    d[1] = char(removable);
    d[2] = 0x02;
    d[3] = 0x02;
    d[4] = 31;
    d.replace(8, 8, QByteArray(vendor8, 8));
    d.replace(16, 16, QByteArray(product16, 16));
    d.replace(32, 4, "1.00");
    return d;
}

inline const QByteArray lumio = standardInquiry(0x80, "QUOREL  ", "Lumio_LCD       ");

// Answers the three commands from the tables: INQUIRY copies up to the
// allocation length (CDB bytes 3-4) of the identity; READ CAPACITY(10)
// gives the last block and the block length (big-endian); READ(10) reads
// the blocks from CDB bytes 2-5 (LBA) and 7-8 (count) off the descriptor.
class EmulatedTarget : public CScsiTransport {
public:
    EmulatedTarget(int fd, EmulatedDisk* disk) : m_fd(fd), m_disk(disk) {}

    int64_t DataIn(const CCdb& cdb, uint8_t* data, uint32_t length) override
    {
        m_disk->commands.emplace_back(reinterpret_cast<const char*>(cdb.bytes), cdb.length);
        if (m_disk->takesNoScsi)
            return scsiNotTaken;
        if (m_disk->failCommands)
            return -1;
        switch (cdb.bytes[0]) {
        case 0x12: {
            const uint32_t n = std::min({be16(cdb.bytes + 3), length, uint32_t(m_disk->inquiry.size())});
            std::memcpy(data, m_disk->inquiry.constData(), n);
            return n;
        }
        case 0x25: {
            if (length < 8)
                return -1;
            const off_t size = lseek(m_fd, 0, SEEK_END);
            const uint32_t last = uint32_t(size / m_disk->blockLength - 1);
            const uint8_t answer[8] = {uint8_t(last >> 24), uint8_t(last >> 16), uint8_t(last >> 8), uint8_t(last),
                                       uint8_t(m_disk->blockLength >> 24), uint8_t(m_disk->blockLength >> 16),
                                       uint8_t(m_disk->blockLength >> 8), uint8_t(m_disk->blockLength)};
            std::memcpy(data, answer, 8);
            return 8;
        }
        case 0x28: {
            const uint64_t lba = be32(cdb.bytes + 2);
            const uint64_t bytes = uint64_t(be16(cdb.bytes + 7)) * m_disk->blockLength;
            if (bytes != length)
                return -1;
            return pread(m_fd, data, bytes, off_t(lba * m_disk->blockLength)) == ssize_t(bytes) ? int64_t(bytes) : -1;
        }
        default:
            return -1;
        }
    }

private:
    int m_fd;
    EmulatedDisk* m_disk;
};

// A machine of the test's own: sysfs, /dev, mountinfo, and the emulated
// disks by device file name.
class FakeMachine {
public:
    FakeMachine()
    {
        sys = tmp.file("sys");
        dev = tmp.file("dev/");
        mountInfo = tmp.file("mountinfo");
        QDir().mkpath(sys + "/block");
        QDir().mkpath(dev);
        writeFile(mountInfo, "22 1 0:21 / / rw - overlay overlay rw\n");
    }

    // A disk as sysfs shows it: on a USB bus or an ATA port, removable or
    // not, its device number, the vendor and model strings of its INQUIRY
    // data, partitions "<name>1".., and a device file of `bytes` (none when
    // `bytes` is 0).
    EmulatedDisk& addDisk(const QString& name, unsigned minor, bool usb, bool removable, QByteArray inquiry,
                          uint64_t bytes = 4 * MiB, int partitions = 1)
    {
        const QString bus = usb ? "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/"
                                : "devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/";
        const QString dir = sys + "/" + bus + name;
        QDir().mkpath(dir);
        writeFile(dir + "/removable", removable ? "1\n" : "0\n");
        writeFile(dir + "/dev", QString("8:%1\n").arg(minor).toUtf8());
        writeFile(dir + "/size", QByteArray::number(bytes / 512) + "\n");
        // The SCSI device the disk hangs from, as the kernel links it.
        const QString scsiDevice = QFileInfo(dir).path() + "/..";
        QFile::link(scsiDevice, dir + "/device");
        if (inquiry.size() >= 32) {
            writeFile(scsiDevice + "/vendor", inquiry.mid(8, 8) + "\n");
            writeFile(scsiDevice + "/model", inquiry.mid(16, 16) + "\n");
        }
        for (int p = 1; p <= partitions; ++p) {
            const QString part = dir + "/" + name + QString::number(p);
            QDir().mkpath(part);
            writeFile(part + "/partition", QByteArray::number(p) + "\n");
            writeFile(part + "/dev", QString("8:%1\n").arg(minor + p).toUtf8());
        }
        QFile::link("../" + bus + name, sys + "/block/" + name);
        if (bytes > 0) {
            QFile f(dev + name);
            f.open(QIODevice::WriteOnly);
            f.resize(qint64(bytes));
        }
        EmulatedDisk& d = disks[name.toStdString()];
        d.inquiry = std::move(inquiry);
        return d;
    }

    void removeDisk(const QString& name) { QFile::remove(sys + "/block/" + name); }

    CDiskEnvironment environment()
    {
        CDiskEnvironment env;
        env.sysfsRoot = sys.toStdString();
        env.devRoot = dev.toStdString();
        env.mountInfoPath = mountInfo.toStdString();
        env.systemDevice = makedev(8, 1); // sda1 holds the root file system
        env.transports = [this](int fd) -> std::unique_ptr<CScsiTransport> {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            char target[PATH_MAX];
            if (!realpath(link, target))
                return nullptr;
            const auto it = disks.find(QFileInfo(QString::fromUtf8(target)).fileName().toStdString());
            return std::make_unique<EmulatedTarget>(fd, it == disks.end() ? &none : &it->second);
        };
        env.unmount = [this](const std::string& point) {
            unmounted.push_back(point);
            return unmountError;
        };
        out = tmpfile();
        err = tmpfile();
        env.out = out;
        env.err = err;
        return env;
    }

    static std::string take(FILE* f)
    {
        std::fflush(f);
        std::string s;
        std::rewind(f);
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::rewind(f);
        if (ftruncate(fileno(f), 0) != 0)
            s += "?";
        return s;
    }
    std::string takeOut() { return take(out); }
    std::string takeErr() { return take(err); }

    ~FakeMachine()
    {
        if (out)
            std::fclose(out);
        if (err)
            std::fclose(err);
    }

    TempFolder tmp;
    QString sys;
    QString dev;
    QString mountInfo;
    std::map<std::string, EmulatedDisk> disks;
    EmulatedDisk none;
    std::vector<std::string> unmounted;
    int unmountError = 0;
    FILE* out = nullptr;
    FILE* err = nullptr;
};

// A real block device: a loop device over a file, as root. It is always
// detached when the object goes, also after a failed assertion. The fake sysfs
// names it as the USB disk "sdb" (with the loop device's number) and the
// fake /dev links "sdb" to it, so nothing but that loop device is opened.
class LoopDevice {
public:
    explicit LoopDevice(const QString& backing)
    {
        if (geteuid() != 0) {
            why = "loop devices need root";
            return;
        }
        if (!haveProgram("losetup")) {
            why = "losetup is missing";
            return;
        }
        const ProcessResult r = run("losetup", {"--find", "--show", backing});
        path = QString::fromUtf8(r.out).trimmed();
        if (r.exitCode != 0 || !path.startsWith("/dev/loop")) {
            why = "losetup failed: " + r.err.trimmed().toStdString();
            path.clear();
        }
    }
    ~LoopDevice()
    {
        if (!path.isEmpty())
            run("losetup", {"--detach", path});
    }
    QString path;
    std::string why;
};

} // namespace disksupport
