#pragma once
// How this user reaches the module's disk. The editor never runs as root:
// a user who may open block devices (effective user 0, or the group "disk")
// opens the disk directly; any other user has the system's disk service
// udisks2 unmount the disk's file systems and open the device, polkit
// asking the user for the right at that moment.
#include <QDBusConnection>
#include <QString>

namespace fw {

enum class DiskAccessWay {
    Direct, // the device node may be opened for writing
    Udisks, // through udisks2 on the system bus
};

// True when this process may open block devices for writing: effective
// user id 0, or a member of the group "disk".
bool IsBlockDeviceWriter();

// The way that applies to this process (noted at start-up).
DiskAccessWay DiskAccessOfUser();

// Why the disk could not be opened.
enum class DiskAccessError : int {
    None = 0,
    Failed,    // the device could not be opened
    Refused,   // the authorization (polkit) refused the right
    NoService, // the disk service udisks2 is not there, or did not answer
    NotFound,  // the disk service does not know the disk
};

// The message of an error, in English or in Chinese.
QString DiskAccessErrorText(DiskAccessError error, bool chinese);

// "sdb" for 'b' or 'B'; empty for any other character.
QString DiskNameOfLetter(char letter);

struct CUdisksOpenResult {
    int fd = -1; // read-write and exclusive; the caller closes it
    DiskAccessError error = DiskAccessError::None;
    QString detail; // the service's own error name and text
};

// A client of udisks2 (org.freedesktop.UDisks2) on a bus: the system bus,
// or in tests a private one.
class CUdisksClient {
public:
    explicit CUdisksClient(QDBusConnection bus = QDBusConnection::systemBus(),
                           QString sysfsRoot = QStringLiteral("/sys"));

    // Unmounts every mounted file system of disk `name` ("sdb") and of its
    // partitions (found in sysfs), then opens the whole disk read-write and
    // exclusively (Block.OpenDevice with O_EXCL).
    CUdisksOpenResult OpenForWriting(const QString& name);

    // Only the unmount of OpenForWriting; the error and, on failure, the
    // service's own error name and text in `detail`.
    DiskAccessError UnmountFileSystems(const QString& name, QString* detail = nullptr);

    // How long a call may wait for the user to answer the authorization.
    static constexpr int kCallTimeoutMs = 120000;

private:
    QDBusConnection m_bus;
    QString m_sysfsRoot;
};

} // namespace fw
