// The download through udisks2, for a user who may not open the module's
// disk: a private bus with a stand-in udisks2 (python3-dbusmock) that hands
// over a descriptor of a file-backed disk; a refused authorization and an
// absent service.
#include "DownloadRig.h"
#include "PrivateBus.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace udisks_download_test {

using namespace downloadsupport;

namespace {

using testsupport::DbusMock;
using testsupport::HaveDbusmock;
using testsupport::PrivateBus;

// The stand-in udisks2 on a bus, ended with the object.
struct MockUdisks : DbusMock {
    // The parameters tell the mock script which disks, mounts and refusals to play, and `log` is
    // the file from which the tests read its calls back. The tests declare it after the rig that
    // owns the bus, so it ends first.
    MockUdisks(PrivateBus& bus, const QJsonObject& parameters, const QString& log)
        : DbusMock(bus, "tests/download/udisks2_mock.py", "org.freedesktop.UDisks2", parameters, log)
    {
    }
};

// The hook set in the constructor looks at `bus` when the job opens the disk, not when the rig is
// built, so a test may fill `bus` afterwards, before Run. It keeps `this`, so a rig must stay
// where it was built.
struct UdisksRig : DownloadRig {
    UdisksRig() : DownloadRig(4 * MiB, 2)
    {
        job.openDisk = [this](IDownloadLibrary& library, char letter, DiskAccessError& error) {
            // While `bus` is null the client gets a connection object that is not connected, which
            // is how the case "no bus at all" is made.
            fw::CUdisksClient client(bus ? *bus->connection : QDBusConnection(QString()), m.sys);
            return OpenDiskThroughUdisks(library, letter, error, client);
        };
    }
    std::unique_ptr<PrivateBus> bus;
};

TEST(UdisksDownload, WritesAndVerifiesThroughTheHandedOverDescriptor)
{
    if (!HaveDbusmock())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    UdisksRig rig;
    rig.bus = std::make_unique<PrivateBus>();
    ASSERT_TRUE(rig.bus->ok());
    const QString log = rig.m.tmp.file("udisks.log");
    MockUdisks mock(*rig.bus,
                    QJsonObject{{"disks", QJsonObject{{"sdb", rig.m.dev + "sdb"}}},
                                {"mounted", QJsonObject{{"sdb1", "/media/user/LUMIO"}}}},
                    log);
    ASSERT_EQ(mock.why, "");
    rig.job.verify = true;
    rig.Run();

    EXPECT_EQ(rig.state.m_nStatus, 100);
    EXPECT_EQ(rig.state.m_bVerifyOk, 1);
    EXPECT_EQ(rig.state.m_diskAccessError, int(DiskAccessError::None));
    // The partition was unmounted before the disk was opened; the whole
    // disk was opened again through the descriptor.
    const QByteArray calls = readFile(log);
    // indexOf gives the first occurrence, or -1 when there is none. With unmount at 0 or later,
    // open > unmount proves both that OpenDevice was called and that its first call came after the
    // first Unmount.
    const qsizetype unmount = calls.indexOf("Unmount");
    const qsizetype open = calls.indexOf("OpenDevice");
    EXPECT_GE(unmount, 0) << calls.constData();
    EXPECT_GT(open, unmount) << calls.constData();
    // The rig's log names the library calls: the volume must come from the descriptor and not from
    // a direct open, while the whole disk still gets an open of its own.
    EXPECT_NE(std::find(rig.log.begin(), rig.log.end(), "open descriptor"), rig.log.end());
    EXPECT_EQ(std::find(rig.log.begin(), rig.log.end(), "open volume"), rig.log.end());
    EXPECT_NE(std::find(rig.log.begin(), rig.log.end(), "open physical"), rig.log.end());
    const QByteArray disk = rig.Disk();
    ASSERT_FALSE(rig.in.writeAddresses.empty());
    // The address of the last write plus one, times 512, is the length compared: a last address of
    // 7 gives 8 * 512 = 4096 bytes. What lies beyond it on the disk is not compared.
    const size_t written = size_t(rig.in.writeAddresses.back() + 1) * 512;
    EXPECT_EQ(std::memcmp(disk.constData(), rig.in.image.data(), written), 0);
    // sectorpress checked the disk behind the descriptor before writing:
    // it asked its identity and capacity.
    bool inquiry = false;
    // The first byte of a SCSI command is its operation code, and 0x12 is INQUIRY; one such
    // command is enough.
    for (const QByteArray& c : rig.disk.commands)
        inquiry |= c.startsWith('\x12');
    EXPECT_TRUE(inquiry);
}

TEST(UdisksDownload, RefusalAndAbsentServiceGiveTheirMessages)
{
    if (!HaveDbusmock())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    struct Case {
        const char* name;
        bool bus;
        bool mock;
        bool refuse;
        DiskAccessError error;
    };
    // The status is the same in all three cases, so m_diskAccessError is what tells a refusal from
    // an absent service. A missing bus counts as an absent service too.
    const Case cases[] = {
        {"polkit refuses", true, true, true, DiskAccessError::Refused},
        {"no udisks2 on the bus", true, false, false, DiskAccessError::NoService},
        {"no bus at all", false, false, false, DiskAccessError::NoService},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UdisksRig rig;
        std::unique_ptr<MockUdisks> mock;
        if (c.bus) {
            rig.bus = std::make_unique<PrivateBus>();
            ASSERT_TRUE(rig.bus->ok());
        }
        if (c.mock) {
            mock = std::make_unique<MockUdisks>(*rig.bus,
                                                QJsonObject{{"disks", QJsonObject{{"sdb", rig.m.dev + "sdb"}}},
                                                            {"refuse", c.refuse}},
                                                rig.m.tmp.file("udisks.log"));
            ASSERT_EQ(mock->why, "");
        }
        QElapsedTimer t;
        t.start();
        rig.Run();
        // Never a hang: well within the message bus's own 25 s limit on a call.
        EXPECT_LT(t.elapsed(), 20000);
        EXPECT_EQ(rig.state.m_nStatus, kDownloadOpenFailed);
        EXPECT_EQ(rig.state.m_diskAccessError, int(c.error));
        EXPECT_TRUE(rig.in.writeAddresses.empty());
        const QString english = fw::DiskAccessErrorText(c.error, false);
        const QString chinese = fw::DiskAccessErrorText(c.error, true);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(hasChineseCharacters(english));
        EXPECT_TRUE(hasChineseCharacters(chinese));
        EXPECT_NE(english, fw::DiskAccessErrorText(DiskAccessError::Failed, false));
    }
}

TEST(UdisksDownload, ADirectOpenHasTheServiceUnmountFirst)
{
    // A member of the group "disk" opens the device itself, but only the
    // service may unmount what the desktop mounted.
    if (!HaveDbusmock())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is missing";
    struct Case {
        const char* name;
        bool mock;
        bool refuseUnmount;
        int status;
        DiskAccessError error;
    };
    // Only a refusal stops the download. When the service is absent the open goes on and the
    // volume lock is left to unmount, so that case ends with 100 like the first.
    const Case cases[] = {
        {"the service unmounts", true, false, 100, DiskAccessError::None},
        {"polkit refuses the unmount", true, true, kDownloadOpenFailed, DiskAccessError::Refused},
        {"no udisks2: the lock unmounts", false, false, 100, DiskAccessError::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UdisksRig rig;
        rig.bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(rig.bus->ok());
        rig.job.openDisk = [&rig](IDownloadLibrary& library, char letter, DiskAccessError& error) {
            fw::CUdisksClient client(*rig.bus->connection, rig.m.sys);
            return OpenDiskDirectly(library, letter, error, &client);
        };
        const QString log = rig.m.tmp.file("udisks.log");
        std::unique_ptr<MockUdisks> mock;
        if (c.mock) {
            mock = std::make_unique<MockUdisks>(*rig.bus,
                                                QJsonObject{{"disks", QJsonObject{{"sdb", rig.m.dev + "sdb"}}},
                                                            {"mounted", QJsonObject{{"sdb1", "/media/user/LUMIO"}}},
                                                            {"refuse_unmount", c.refuseUnmount}},
                                                log);
            ASSERT_EQ(mock->why, "");
        }
        rig.Run();
        EXPECT_EQ(rig.state.m_nStatus, c.status);
        EXPECT_EQ(rig.state.m_diskAccessError, int(c.error));
        // The direct open shows in the rig's log as "open volume". After a refused unmount it must
        // be missing and no write may follow, because the partition is still mounted.
        const bool opened = std::find(rig.log.begin(), rig.log.end(), "open volume") != rig.log.end();
        EXPECT_EQ(opened, c.error == DiskAccessError::None);
        EXPECT_EQ(rig.in.writeAddresses.empty(), c.error != DiskAccessError::None);
        // Without the mock there is no call log to read. With it, Unmount is logged even when it
        // is refused, and OpenDevice must not appear, since no descriptor is needed here.
        if (c.mock) {
            const QByteArray calls = readFile(log);
            EXPECT_TRUE(calls.contains("Unmount")) << calls.constData();
            EXPECT_FALSE(calls.contains("OpenDevice")) << calls.constData();
        }
    }
}

TEST(UdisksDownload, DiskNamesOfLetters)
{
    EXPECT_EQ(fw::DiskNameOfLetter('b'), "sdb");
    EXPECT_EQ(fw::DiskNameOfLetter('B'), "sdb");
    // In ASCII '@' comes just before 'A' and '{' just after 'z', so these two catch a range check
    // that is off by one.
    EXPECT_EQ(fw::DiskNameOfLetter('@'), "");
    EXPECT_EQ(fw::DiskNameOfLetter('{'), "");
    // Names that are no disk never reach the bus.
    fw::CUdisksClient client{QDBusConnection(QString())};
    // The client has no connected bus, and the refusal test expects NoService when a good disk
    // name meets that. NotFound here therefore shows that the name was turned down before the bus
    // was tried.
    for (const char* name : {"", "../sda", "sdb/x", "."})
        EXPECT_EQ(client.OpenForWriting(name).error, DiskAccessError::NotFound) << name;
}

} // namespace

} // namespace udisks_download_test
