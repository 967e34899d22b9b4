#pragma once
// A private message bus of a test's own (dbus-daemon) and stand-in services
// on it made by python3-dbusmock from a template of ours, so that no test
// talks to the machine's own buses or services. Both end with their
// objects. Programs that use them link Qt's D-Bus module.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <memory>
#include <string>

namespace testsupport {

// python3-dbusmock is a module of the system's Python.
inline const char* DbusmockPython() { return "/usr/bin/python3"; }

inline bool HaveDbusmock()
{
    return haveProgram("dbus-daemon") && run(DbusmockPython(), {"-c", "import dbusmock"}).exitCode == 0;
}

// The bus listens on an abstract socket, which no folder holds and which
// goes with the bus however the bus ends (the session configuration would
// leave a socket file in /tmp, whatever TMPDIR says); it is asked to end.
class PrivateBus {
public:
    PrivateBus()
    {
        static int count = 0;
        m_name = QStringLiteral("velquin-test-bus-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1",
                                       "--address=unix:abstract=" + m_name});
        if (!m_daemon.waitForStarted(5000))
            return;
        for (int i = 0; i < 50 && !m_daemon.canReadLine(); ++i)
            m_daemon.waitForReadyRead(100);
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, m_name));
    }
    ~PrivateBus()
    {
        connection.reset();
        QDBusConnection::disconnectFromBus(m_name);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    bool ok() const { return connection && connection->isConnected(); }

    QString address;
    std::unique_ptr<QDBusConnection> connection;

private:
    QProcess m_daemon;
    QString m_name;
};

// The service `serviceName` of the template at `templatePath` (relative to
// the source tree) with its JSON parameters, its calls logged to `log`;
// `why` says what went wrong when it did not come up.
class DbusMock {
public:
    DbusMock(PrivateBus& bus, const QString& templatePath, const QString& serviceName, const QJsonObject& parameters,
             const QString& log)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address);
        m_mock.setProcessEnvironment(env);
        m_mock.start(DbusmockPython(), {"-m", "dbusmock", "--session", "-l", log, "-t", sourcePath(templatePath), "-p",
                                        QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
        m_mock.waitForStarted(5000);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && m_mock.state() == QProcess::Running) {
            if (bus.connection->interface()->isServiceRegistered(serviceName))
                return;
            QThread::msleep(50);
        }
        m_mock.waitForFinished(100);
        why = "the mock did not start: " + m_mock.readAllStandardError().toStdString();
    }
    ~DbusMock()
    {
        m_mock.terminate();
        if (!m_mock.waitForFinished(5000))
            m_mock.kill();
        m_mock.waitForFinished(5000);
    }
    DbusMock(const DbusMock&) = delete;
    DbusMock& operator=(const DbusMock&) = delete;
    std::string why;

private:
    QProcess m_mock;
};

} // namespace testsupport
