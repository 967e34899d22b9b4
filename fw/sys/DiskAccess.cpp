/*
 * Chooses how this process reaches a raw disk and, for a user without direct rights, gets a
 * writable descriptor from udisks2 over D-Bus. OpenForWriting first runs UnmountFileSystems on the
 * disk and its partitions, because an exclusive open fails while one of them is mounted, and then
 * asks for the descriptor. A failed unmount or open goes through Failure, which turns the D-Bus
 * error name into a DiskAccessError and keeps the service's own text. The calls block, so the
 * calling thread waits while the user answers the authorization.
 */
#include "fw/sys/DiskAccess.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDir>
#include <QVariantMap>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <vector>

namespace fw {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");

// A disk's own name: no path, no hidden or parent entry.
bool IsDiskName(const QString& name) { return !name.isEmpty() && !name.contains('/') && !name.startsWith('.'); }

// Partitions are objects beside their disk, not below it: "sdb1" gives ".../block_devices/sdb1",
// so the same function serves both.
QString BlockObjectPath(const QString& name) { return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name; }

DiskAccessError ErrorOf(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    // Matched as a prefix because udisks2 also has longer names, such as NotAuthorizedDismissed
    // for a dialog the user closed.
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")) ||
        name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name == QLatin1String("org.freedesktop.DBus.Error.AuthFailed") ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        return DiskAccessError::Refused;
    // A missing service, one that cannot be started and one that stays silent share this code, so
    // a call that outlasts its timeout ends here too.
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NoServer") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        name == QLatin1String("org.freedesktop.DBus.Error.SpawnServiceNotFound") ||
        name == QLatin1String("org.freedesktop.DBus.Error.SpawnExecFailed") ||
        name == QLatin1String("org.freedesktop.DBus.Error.SpawnChildExited") ||
        name == QLatin1String("org.freedesktop.DBus.Error.SpawnFailed"))
        return DiskAccessError::NoService;
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        return DiskAccessError::NotFound;
    // Whatever the lists above do not name, such as a file system that is busy, gets the general
    // code.
    return DiskAccessError::Failed;
}

// Leaves fd at its default of -1, so a failed result holds nothing to close.
CUdisksOpenResult Failure(const QDBusMessage& reply)
{
    CUdisksOpenResult result;
    result.error = ErrorOf(reply);
    result.detail = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return result;
}

// The mount points of a block object; an object without a file system has
// none (its properties call fails).
QList<QByteArray> MountPointsOf(QDBusConnection& bus, const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << filesystemInterface << QStringLiteral("MountPoints");
    // Reading a property asks the user nothing, so ten seconds are enough here, against the two
    // minutes of the calls that may wait for an authorization.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    QList<QByteArray> points;
    // QtDBus hands over a nested array still packed as a QDBusArgument. Mount points come as bytes
    // since a path need not be valid text; the caller only asks whether there are any.
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // Only an array of byte arrays is read as one: reading an array of
        // another type so never ends (a service that sends one would hang
        // the download and take all memory).
        if (argument.currentSignature() == QLatin1String("aay"))
            argument >> points;
    } else {
        points = value.value<QList<QByteArray>>();
    }
    return points;
}

} // namespace

bool IsBlockDeviceWriter()
{
    if (geteuid() == 0)
        return true;
    const group* disk = getgrnam("disk");
    if (!disk)
        return false;
    // The effective group is compared on its own because getgroups may leave it out of its list.
    if (getegid() == disk->gr_gid)
        return true;
    // With a size of 0, getgroups only reports how many groups there are, which sizes the buffer
    // for the second call. If that second call fails, n is -1 and the loop does not run.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int n = getgroups(count, groups.data());
    for (int i = 0; i < n; ++i) {
        if (groups[static_cast<size_t>(i)] == disk->gr_gid)
            return true;
    }
    return false;
}

DiskAccessWay DiskAccessOfUser()
{
    // A process's user and groups do not change while it runs.
    static const DiskAccessWay way = IsBlockDeviceWriter() ? DiskAccessWay::Direct : DiskAccessWay::Udisks;
    return way;
}

QString DiskAccessErrorText(DiskAccessError error, bool chinese)
{
    switch (error) {
    case DiskAccessError::None:
        return QString();
    case DiskAccessError::Refused:
        return chinese ? QStringLiteral("没有写入模块磁盘的权限: 系统拒绝了授权。")
                       : QStringLiteral("Not authorized to write the module's disk: the system refused the right.");
    case DiskAccessError::NoService:
        return chinese ? QStringLiteral("系统磁盘服务 udisks2 不可用: 请启动 udisks2, 或将此用户加入 \"disk\" 组。")
                       : QStringLiteral("The system's disk service udisks2 is not available: start udisks2, or add "
                                        "this user to the group \"disk\".");
    case DiskAccessError::NotFound:
        return chinese ? QStringLiteral("系统磁盘服务找不到模块的磁盘。")
                       : QStringLiteral("The system's disk service does not know the module's disk.");
    // Leaves the switch for the general text below, which also answers a value outside the enum.
    case DiskAccessError::Failed:
        break;
    }
    return chinese ? QStringLiteral("无法打开模块的磁盘。") : QStringLiteral("The module's disk cannot be opened.");
}

QString DiskNameOfLetter(char letter)
{
    // Folded by hand for ASCII alone, so the locale has no say: 'C' becomes 'c' and gives "sdc",
    // while '1' fails the range check and gives an empty name.
    const char lower = letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter;
    if (lower < 'a' || lower > 'z')
        return QString();
    return QStringLiteral("sd") + QLatin1Char(lower);
}

CUdisksClient::CUdisksClient(QDBusConnection bus, QString sysfsRoot)
    : m_bus(std::move(bus)), m_sysfsRoot(std::move(sysfsRoot))
{
}

DiskAccessError CUdisksClient::UnmountFileSystems(const QString& name, QString* detail)
{
    // The name goes into both an object path and a sysfs path, so it is checked before either is
    // built. OpenForWriting relies on this check and makes none of its own.
    if (!IsDiskName(name))
        return DiskAccessError::NotFound;
    if (!m_bus.isConnected()) {
        if (detail)
            *detail = m_bus.lastError().message();
        return DiskAccessError::NoService;
    }
    // The disk itself (a module disk may be one FAT volume without a
    // partition table) and each of its partitions.
    QStringList names{name};
    const QDir diskDir(m_sysfsRoot + QStringLiteral("/block/") + name);
    for (const QString& entry : diskDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // The disk's sysfs folder also holds entries such as "queue" and "holders"; partitions
        // carry the disk's name in front. For "sdb" with two partitions the list becomes "sdb",
        // "sdb1", "sdb2".
        if (entry.startsWith(name))
            names << entry;
    }
    for (const QString& part : names) {
        const QString path = BlockObjectPath(part);
        // Unmount fails on an object that is not mounted, so those are passed over and do not end
        // the whole run.
        if (MountPointsOf(m_bus, path).isEmpty())
            continue;
        QDBusMessage unmount = QDBusMessage::createMethodCall(service, path, filesystemInterface,
                                                              QStringLiteral("Unmount"));
        // The options are a required argument even when empty. Without "force" among them, a file
        // system in use makes the call fail and stays mounted.
        unmount << QVariantMap();
        // Without this flag polkit may not show its dialog, and a user who would have to
        // authenticate is refused at once.
        unmount.setInteractiveAuthorizationAllowed(true);
        const QDBusMessage reply = m_bus.call(unmount, QDBus::Block, kCallTimeoutMs);
        // The first failure ends the loop; partitions unmounted before it are not mounted again.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            const CUdisksOpenResult failure = Failure(reply);
            if (detail)
                *detail = failure.detail;
            return failure.error;
        }
    }
    return DiskAccessError::None;
}

CUdisksOpenResult CUdisksClient::OpenForWriting(const QString& name)
{
    CUdisksOpenResult result;
    // Must come before the open, as O_EXCL on a block device reports it busy while a file system
    // on it is mounted.
    result.error = UnmountFileSystems(name, &result.detail);
    if (result.error != DiskAccessError::None)
        return result;

    QDBusMessage open = QDBusMessage::createMethodCall(service, BlockObjectPath(name), blockInterface,
                                                       QStringLiteral("OpenDevice"));
    QVariantMap options;
    // "rw" carries the access mode, so the flags add only the exclusive part. The int cast gives
    // the variant the D-Bus type "i".
    options.insert(QStringLiteral("flags"), int(O_EXCL));
    open << QStringLiteral("rw") << options;
    open.setInteractiveAuthorizationAllowed(true);
    const QDBusMessage reply = m_bus.call(open, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Failure(reply);
    // An empty reply and one whose first argument is no descriptor both end as an invalid object,
    // so a single test below covers them.
    const QDBusUnixFileDescriptor descriptor =
        reply.arguments().isEmpty() ? QDBusUnixFileDescriptor() : reply.arguments().first().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid()) {
        result.error = DiskAccessError::Failed;
        result.detail = QStringLiteral("OpenDevice returned no file descriptor");
        return result;
    }
    // The message's copy closes with it; ours stays open.
    result.fd = fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // The error stays None only with a usable descriptor, which from here on belongs to the
    // caller.
    if (result.fd < 0)
        result.error = DiskAccessError::Failed;
    return result;
}

} // namespace fw
