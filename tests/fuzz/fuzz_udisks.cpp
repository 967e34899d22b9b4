// Lets arbitrary bytes answer the calls the editor makes to the disk
// service udisks2 when it may not open the module's disk itself: the
// mount points of the disk and its partitions (Properties.Get), the
// unmounts and the opening of the device (Block.OpenDevice). A stand-in
// service on a private peer-to-peer connection of the process (on a thread
// of its own) answers each call with the next answer of the input: an
// error of a name the service or the bus may give, a reply of values of
// any D-Bus type built from the input (wrapped in a variant or not), or a
// file descriptor. So the replies pass through the real marshalling and
// the editor's client reads them as it reads the system bus's. The first
// byte: bits 0-1 the disk's partitions in its sysfs folder, bit 2 the
// opening (else only the unmount). Any crash, overflow or leak is a
// finding, and so is a disk opened without a descriptor, or a failure
// that does not say why.
#include "FuzzSupport.h"
#include "fw/sys/DiskAccess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// The answers of the input being run, read by the service thread.
struct Script {
    std::mutex lock;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    int calls = 0;

    uint8_t next() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
    QByteArray bytes()
    {
        const size_t n = std::min<size_t>(next() & 31, size - at);
        const QByteArray b(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return b;
    }
};

Script script;

// Error names a service or the bus gives, as the client sorts them.
const char* const kErrors[] = {
    "org.freedesktop.UDisks2.Error.NotAuthorized",
    "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain",
    "org.freedesktop.UDisks2.Error.Failed",
    "org.freedesktop.UDisks2.Error.DeviceBusy",
    "org.freedesktop.DBus.Error.AccessDenied",
    "org.freedesktop.DBus.Error.ServiceUnknown",
    "org.freedesktop.DBus.Error.NoReply",
    "org.freedesktop.DBus.Error.UnknownObject",
    "org.freedesktop.DBus.Error.UnknownMethod",
    "org.freedesktop.DBus.Error.InvalidArgs",
    "org.example.Other",
};

QVariant value(int depth);

QVariant listOf(int depth)
{
    QVariantList list;
    for (int n = script.next() & 3; n > 0 && script.more(); --n)
        list << value(depth + 1);
    return list;
}

// A value of a D-Bus type the input picks: the types udisks2 replies
// with (aay above all) and others a wrong or hostile service could send.
QVariant value(int depth)
{
    const uint8_t kind = script.next();
    if (depth > 4)
        return QVariant::fromValue(uchar(kind));
    switch (kind % 16) {
    case 0: return QVariant::fromValue(uchar(script.next()));
    case 1: return bool(script.next() & 1);
    case 2: return int(int8_t(script.next()));
    case 3: return QString::fromLatin1(script.bytes());
    case 4: return script.bytes();
    case 5: return QStringList{QString::fromLatin1(script.bytes()), QString::fromLatin1(script.bytes())};
    case 6:
    case 7: {
        QList<QByteArray> points;
        for (int n = script.next() & 3; n > 0 && script.more(); --n)
            points << script.bytes();
        return QVariant::fromValue(points);
    }
    case 8: return listOf(depth);
    case 9: {
        QVariantMap map;
        for (int n = script.next() & 3; n > 0 && script.more(); --n)
            map.insert(QString::fromLatin1(script.bytes()), value(depth + 1));
        return map;
    }
    case 10: return QVariant::fromValue(QDBusVariant(value(depth + 1)));
    case 11: return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb")));
    case 12: {
        static const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        return QVariant::fromValue(QDBusUnixFileDescriptor(devNull));
    }
    case 13: return double(script.next()) / 3.0;
    case 14: return QVariant::fromValue(QList<QStringList>{{QString::fromLatin1(script.bytes())}});
    default: return QVariant::fromValue(QList<QList<QByteArray>>{{script.bytes()}});
    }
}

// The next answer of the input to a call.
QDBusMessage answer(const QDBusMessage& call)
{
    std::lock_guard<std::mutex> hold(script.lock);
    ++script.calls;
    if (!script.more())
        return call.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"), QStringLiteral("none"));
    const uint8_t op = script.next();
    switch (op % 4) {
    case 0:
        return call.createErrorReply(QLatin1String(kErrors[script.next() % std::size(kErrors)]),
                                     QString::fromLatin1(script.bytes()));
    case 1: return call.createReply(QVariant::fromValue(QDBusVariant(value(0))));
    case 2: {
        QVariantList arguments;
        for (int n = (op >> 2) & 3; n > 0; --n)
            arguments << value(0);
        return call.createReply(arguments);
    }
    default: {
        static const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        return call.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(devNull)));
    }
    }
}

class StandIn : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override
    {
        QDBusConnection peer(connection);
        // A reply that cannot be sent is answered with an error, so that
        // the client never waits for its time-out.
        if (!peer.send(answer(call)))
            peer.send(call.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.Failed"), QString()));
        return true;
    }
};

// The service's side: a server on its own thread, whose connections the
// stand-in answers.
class Service : public QObject {
public:
    void listen(const QString& folder)
    {
        // Made here, on the service's thread, so that calls reach it there.
        m_object = new StandIn;
        m_object->setParent(this);
        m_server = new QDBusServer(QStringLiteral("unix:dir=") + folder, this);
        QObject::connect(m_server, &QDBusServer::newConnection, this, [this](const QDBusConnection& c) {
            if (QDBusConnection(c).registerVirtualObject(QStringLiteral("/"), m_object, QDBusConnection::SubPath))
                ready = true;
        });
        address = m_server->address();
    }
    QString address;
    std::atomic<bool> ready{false};

private:
    QDBusServer* m_server = nullptr;
    StandIn* m_object = nullptr;
};

QDBusConnection& clientBus(const QString& scratch)
{
    static QDBusConnection* bus = [&scratch] {
        qDBusRegisterMetaType<QList<QByteArray>>();
        qDBusRegisterMetaType<QList<QStringList>>();
        qDBusRegisterMetaType<QList<QList<QByteArray>>>();
        auto* thread = new QThread;
        auto* service = new Service;
        service->moveToThread(thread);
        thread->start();
        const QString folder = scratch + QStringLiteral("bus");
        QDir().mkpath(folder);
        QMetaObject::invokeMethod(service, [service, folder] { service->listen(folder); }, Qt::BlockingQueuedConnection);
        auto* connection =
            new QDBusConnection(QDBusConnection::connectToPeer(service->address, QStringLiteral("fuzz-udisks")));
        for (int wait = 0; wait < 500 && !service->ready; ++wait)
            QThread::msleep(10);
        if (!connection->isConnected() || !service->ready)
            abort();
        return connection;
    }();
    return *bus;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    static const QString scratch = fuzz::FreshFolder();
    QDBusConnection& bus = clientBus(scratch);
    // Sysfs folders of the disk with none to three partitions, made once.
    static const QString sys = [] {
        const QString root = scratch + QStringLiteral("sys");
        for (int parts = 0; parts < 4; ++parts)
            for (int p = 1; p <= parts; ++p)
                QDir().mkpath(root + QString::number(parts) + QStringLiteral("/block/sdb/sdb") + QString::number(p));
        return root;
    }();
    {
        std::lock_guard<std::mutex> hold(script.lock);
        script.data = data + 1;
        script.size = size - 1;
        script.at = 0;
        script.calls = 0;
    }
    fw::CUdisksClient client(bus, sys + QString::number(data[0] & 3));
    if (data[0] & 4) {
        const fw::CUdisksOpenResult result = client.OpenForWriting(QStringLiteral("sdb"));
        if ((result.error == fw::DiskAccessError::None) != (result.fd >= 0))
            abort(); // opened exactly when a descriptor came with it
        if (result.error != fw::DiskAccessError::None && result.detail.isEmpty())
            abort();
        if (result.fd >= 0)
            ::close(result.fd);
    } else {
        QString detail;
        const fw::DiskAccessError error = client.UnmountFileSystems(QStringLiteral("sdb"), &detail);
        if (error != fw::DiskAccessError::None && detail.isEmpty())
            abort();
    }
    return 0;
}
