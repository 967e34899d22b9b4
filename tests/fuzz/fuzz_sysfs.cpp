// Lays out what the kernel tells of a disk, from arbitrary bytes, in a
// fake sysfs of the scratch folder ("removable", "dev", partitions and
// their "dev", the link of block/<name> to a USB or other bus) with a
// mountinfo file, and runs the library's sysfs reader, the mount-point
// reader and the search for the module over them. The parts of the input
// are separated by "|". Any crash, overflow or leak is a finding, and so is
// a disk taken for the module that never answered its identity.
#include "FuzzDisk.h"
#include "sectorpress/SysfsDisk.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>

using namespace sectorpress;

namespace {

// Answers nothing: the search then only reads sysfs and opens the disk.
class SilentTarget : public CScsiTransport {
public:
    int64_t DataIn(const CCdb&, uint8_t*, uint32_t) override { return -1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    const QString root = fuzz::FreshFolder();
    const QString sys = root + QStringLiteral("sys/");
    // The first byte: bit 0 a USB bus, bit 1 the device file exists, bits
    // 2-3 the number of partitions.
    const uint8_t shape = data[0];
    const QList<QByteArray> parts = fuzz::Split(fuzz::Bytes(data + 1, size - 1), "|", 6);
    const QByteArray part0 = parts.value(0);
    const QString bus = fuzz::DiskBus(shape & 1, QStringLiteral("sdb"));
    const QString disk = sys + bus + QStringLiteral("/");
    fuzz::WriteFile(disk + QStringLiteral("removable"), part0);
    fuzz::WriteFile(disk + QStringLiteral("dev"), parts.value(1));
    for (int p = 1; p <= (shape >> 2 & 3); ++p) {
        const QString partition = disk + QStringLiteral("sdb%1/").arg(p);
        fuzz::WriteFile(partition + QStringLiteral("partition"), QByteArray::number(p));
        fuzz::WriteFile(partition + QStringLiteral("dev"), parts.value(1 + p));
    }
    QDir().mkpath(sys + QStringLiteral("block"));
    QFile::link(QStringLiteral("../") + bus, sys + QStringLiteral("block/sdb"));
    const QString mountInfo = root + QStringLiteral("mountinfo");
    fuzz::WriteFile(mountInfo, parts.value(5));
    if (shape & 2)
        fuzz::WriteFile(root + QStringLiteral("dev/sdb"), QByteArray(4096, '\0'));
    QDir().mkpath(root + QStringLiteral("dev"));

    CSysfsDisk read;
    const std::string sysRoot = (root + QStringLiteral("sys")).toStdString();
    if (!ReadSysfsDisk(sysRoot, "sdb", read))
        abort(); // the disk is there
    std::vector<dev_t> devices = read.partitions;
    devices.push_back(read.device);
    MountPointsOf(mountInfo.toStdString(), devices);

    CRawDiskApi api(fuzz::DiskEnvironment(root, [](int) { return std::make_unique<SilentTarget>(); }));
    if (api.SearchQuorelDisk() != 0)
        abort(); // a disk that answers no INQUIRY is never the module
    if (void* handle = api.OpenUdisk('b')) {
        api.LockVolume(handle);
        api.UnlockVolume(handle);
        api.CloseUdisk(handle);
    }
    return 0;
}
