#include "fw/sys/Profile.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

namespace fw {

namespace {
// The user's settings file, "<config>/Quorel/Quorel Velquin.conf", where
// QSettings keeps an organisation's application. Named by its path, and
// opened again when the configuration folder is another than before:
// QSettings learns its folders once per process.
std::unique_ptr<QSettings>& profileObject()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QSettings& profile()
{
    std::unique_ptr<QSettings>& settings = profileObject();
    const QString path = ProfileFilePath();
    if (!settings || settings->fileName() != path) {
        if (settings)
            settings->sync();
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *settings;
}

// Why the settings file could not be written. QSettings replaces it whole
// or not at all but keeps the system's reason to itself: a folder that
// takes no new files, or a read-only file, says it; else a file of the
// settings file's size, written there and removed again, meets the reason
// the write met (a full disk).
int whyNotWritten(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const int why = WhyFolderTakesNoNewFiles(folder))
        return why;
    if (IsReadOnlyFile(path))
        return kReasonReadOnlyFile;
    const QString probe = folder + u'/' + QLatin1String(kTransientPrefix) + QStringLiteral("profile-room");
    FileFailureCapture failure;
    const bool written = WriteFileAtomic(probe, QByteArray(std::max<qint64>(QFileInfo(path).size(), 4096), '\0'));
    QFile::remove(probe);
    return !written && failure.Failed() ? failure.Reason() : EIO;
}

// Writes what is pending; 0, or why the file could not take it. QSettings
// keeps the first failure it met for the object's life, so a failed write
// goes on in a new object holding every value, which the next write tries
// again.
int sync()
{
    QSettings& settings = profile();
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return kNoReason;
    const int why = whyNotWritten(settings.fileName());
    QList<std::pair<QString, QVariant>> values;
    for (const QString& key : settings.allKeys())
        values.append({key, settings.value(key)});
    std::unique_ptr<QSettings>& object = profileObject();
    object = std::make_unique<QSettings>(settings.fileName(), QSettings::IniFormat);
    for (const auto& [key, value] : values)
        object->setValue(key, value);
    return why;
}
} // namespace

QString ProfileFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QString::fromLatin1(kProfileCompany) + '/' + QString::fromLatin1(kProfileApplication) +
           QStringLiteral(".conf");
}

int GetProfileInt(const QString& key, int defaultValue)
{
    bool ok = false;
    const int v = profile().value(key, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

// Each value goes to the file as it is written, as a value written to the
// registry does: none waits in the process for its end, when it would land
// wherever the settings file was named then, even in a folder gone since.
int WriteProfileInt(const QString& key, int value)
{
    profile().setValue(key, value);
    return sync();
}

QByteArray GetProfileBinary(const QString& key) { return profile().value(key).toByteArray(); }

int WriteProfileBinary(const QString& key, const QByteArray& value)
{
    profile().setValue(key, value);
    return sync();
}

int FlushProfile() { return sync(); }

} // namespace fw
