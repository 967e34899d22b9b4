// Lets arbitrary bytes answer the SCSI commands of a disk in a machine of
// the scratch folder's own (a removable USB disk "sdb" in a fake sysfs,
// its sectors in a file): each command takes the next answer from the
// input, a length byte (0xFF: the command fails) and that many bytes. The
// library then measures the disk (READ CAPACITY), identifies it, reads
// sectors by the geometry it found and writes some. A write may only reach
// a disk whose last identity and capacity answers were the module's with
// 512-byte sectors, and only sectors within that capacity. Any crash,
// overflow or leak is a finding.
#include "FuzzDisk.h"
#include "sectorpress/ScsiCommand.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace sectorpress;

namespace {

constexpr qint64 kDiskBytes = 64 * 1024;

struct Answers {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // What the disk said of itself last.
    bool moduleIdentity = false;
    bool answeredCapacity = false;
    CCapacity capacity;

    uint8_t next() { return at < size ? data[at++] : 0xFF; }
};

class AnsweringTarget : public CScsiTransport {
public:
    explicit AnsweringTarget(Answers* answers) : m_answers(answers) {}
    int64_t DataIn(const CCdb& cdb, uint8_t* data, uint32_t length) override
    {
        const uint8_t n = m_answers->next();
        if (n == 0xFF)
            return -1;
        const uint32_t sent = std::min<uint32_t>(n, length);
        const size_t have = std::min<size_t>(sent, m_answers->size - m_answers->at);
        std::memset(data, 0, sent);
        std::memcpy(data, m_answers->data + m_answers->at, have);
        m_answers->at += have;
        if (cdb.bytes[0] == opInquiry)
            m_answers->moduleIdentity = sent >= standardInquiryBytes && IsModuleInquiry(data);
        if (cdb.bytes[0] == opReadCapacity10) {
            m_answers->answeredCapacity = sent >= readCapacityBytes;
            m_answers->capacity = ParseCapacity(data);
        }
        return sent;
    }

private:
    Answers* m_answers;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    fuzz::Setup();
    const QString root = fuzz::FreshFolder();
    const QString bus = fuzz::DiskBus(true, QStringLiteral("sdb"));
    fuzz::WriteFile(root + QStringLiteral("sys/") + bus + QStringLiteral("/removable"), "1\n");
    fuzz::WriteFile(root + QStringLiteral("sys/") + bus + QStringLiteral("/dev"), "8:16\n");
    QDir().mkpath(root + QStringLiteral("sys/block"));
    QFile::link(QStringLiteral("../") + bus, root + QStringLiteral("sys/block/sdb"));
    {
        QFile disk(root + QStringLiteral("dev/sdb"));
        QDir().mkpath(root + QStringLiteral("dev"));
        if (!disk.open(QIODevice::WriteOnly) || !disk.resize(kDiskBytes))
            abort();
    }
    fuzz::WriteFile(root + QStringLiteral("mountinfo"), "22 1 0:21 / / rw - overlay overlay rw\n");

    // The first two bytes choose the sectors read and written; the rest
    // answers the commands.
    const uint8_t lba = data[0] & 0x7F;
    const uint8_t count = 1 + (data[1] & 3);
    Answers answers{data + 2, size - 2, 0, false, false, CCapacity{}};
    CRawDiskApi api(
        fuzz::DiskEnvironment(root, [&answers](int) { return std::make_unique<AnsweringTarget>(&answers); }));

    void* disk = api.OpenUdisk('b');
    if (!disk)
        abort();
    int sizeMiB = -1;
    if (api.GetUDiskInfo(disk, &sizeMiB) && sizeMiB < 0)
        abort();
    uint8_t inquiry[standardInquiryBytes];
    api.GetUDiskInquiryInfo(disk, inquiry);
    // The caller's buffer holds the sectors of the size the library found.
    const int32_t sector = api.BytesPerSector();
    if (sector > 0 && sector <= 4096) {
        std::vector<uint8_t> buffer(size_t(sector) * count);
        api.ReadSector(disk, buffer.data(), lba, count);
    }
    const std::vector<uint8_t> sectors(512 * count, 0xA5);
    // The first write checks the disk (its identity and capacity asked
    // again); the second one goes by what that check found.
    for (int attempt = 0; attempt < 2; ++attempt) {
        answers.moduleIdentity = answers.answeredCapacity = false;
        const bool written = api.WriteSector(disk, sectors.data(), lba, count) != 0;
        const CCapacity& found = answers.capacity;
        if (written && attempt == 0 &&
            (!answers.moduleIdentity || !answers.answeredCapacity || found.blockLength != 512 ||
             uint64_t(lba) + count > uint64_t(found.lastLba) + 1))
            abort();
    }
    api.CloseUdisk(disk);
    return 0;
}
