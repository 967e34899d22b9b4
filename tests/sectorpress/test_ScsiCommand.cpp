// SCSI command blocks and the parsing of their answers, as bytes.
#include "TestSupport.h"
#include "sectorpress/ScsiCommand.h"
#include "sectorpress/ScsiTransport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace scsi_command_test {

using namespace sectorpress;
using testsupport::hex;

namespace {

QByteArray bytes(const CCdb& c) { return QByteArray(reinterpret_cast<const char*>(c.bytes), c.length); }

TEST(ScsiCommand, CommandBlocks)
{
    EXPECT_EQ(bytes(InquiryCdb()), hex("12 00 00 00 32 00"));
    EXPECT_EQ(bytes(ReadCapacity10Cdb()), hex("25 00 00000000 00 00 00 00"));
    // Operation, flags, LBA (big-endian), group, block count (big-endian), control.
    EXPECT_EQ(bytes(Read10Cdb(0x01020304, 0x0506)), hex("28 00 01020304 00 0506 00"));
    EXPECT_EQ(bytes(Read10Cdb(0xFFFFFFFF, 128)), hex("28 00 FFFFFFFF 00 0080 00"));
}

TEST(ScsiCommand, ReadCapacityAnswer)
{
    const QByteArray answer = hex("0001FFFF | 00000200"); // last LBA 131071, 512-byte blocks
    const CCapacity c = ParseCapacity(reinterpret_cast<const uint8_t*>(answer.constData()));
    EXPECT_EQ(c.lastLba, 131071u);
    EXPECT_EQ(c.blockLength, 512u);
}

// Standard INQUIRY data: peripheral, removable bit, version, format,
// additional length, three flag bytes, vendor (8), product (16), revision (4).
QByteArray inquiry(uint8_t removable, const char* vendor8, const char* product16)
{
    QByteArray d = hex("00") + QByteArray(1, char(removable)) + hex("02 02 1F 00 00 00");
    d += QByteArray(vendor8, 8) + QByteArray(product16, 16) + QByteArray("1.00", 4);
    return d;
}

TEST(ScsiCommand, ModuleIdentity)
{
    struct Case {
        uint8_t removable;
        const char* vendor;
        const char* product;
        bool module;
    };
    const Case cases[] = {
        {0x80, "QUOREL  ", "Lumio_LCD       ", true},
        {0x80, "QUOREL  ", "Lumio_LCD_V2    ", true},
        {0x80, "QUOREL  ", "ZR1024          ", true},
        {0x80, "QUORELxy", "ZS              ", true},
        {0x80, "quorel  ", "Lumio_LCD       ", false},
        {0x80, "QUORE   ", "Lumio_LCD       ", false},
        {0x00, "QUOREL  ", "Lumio_LCD       ", false},
        {0x80, "QUOREL  ", "Lumio_LC        ", false},
        {0x80, "QUOREL  ", "lumio_LCD       ", false},
        {0x80, "QUOREL  ", "zr1024          ", false},
        {0x80, "QUOREL  ", " ZR             ", false},
    };
    for (const Case& c : cases) {
        const QByteArray d = inquiry(c.removable, c.vendor, c.product);
        ASSERT_EQ(d.size(), 36);
        EXPECT_EQ(IsModuleInquiry(reinterpret_cast<const uint8_t*>(d.constData())), c.module)
            << c.vendor << "/" << c.product << "/" << int(c.removable);
    }
}

// SG_IO on a descriptor that takes no SCSI commands: the request itself is
// refused, which tells such a disk from one that fails a command.
TEST(ScsiCommand, SgIoOnSomethingThatIsNoScsiDeviceIsNotTaken)
{
    testsupport::TempFolder tmp;
    testsupport::writeFile(tmp.file("plain"), QByteArray(4096, 'x'));
    const int fd = open(tmp.file("plain").toUtf8().constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t data[64] = {};
    CSgIoTransport transport(fd);
    EXPECT_EQ(transport.DataIn(InquiryCdb(), data, inquiryAllocationBytes), scsiNotTaken);
    EXPECT_EQ(transport.DataIn(Read10Cdb(0, 1), data, 0), scsiNotTaken);
    close(fd);
}

} // namespace

} // namespace scsi_command_test
