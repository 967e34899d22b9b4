#include "fw/sys/Profile.h"

#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace fw {

namespace {
// The user's settings file, "<config>/Quorel/Quorel Velquin.conf", where
// QSettings keeps an organisation's application. Named by its path, and
// opened again when the configuration folder is another than before:
// QSettings learns its folders once per process.
QSettings& profile()
{
    static std::unique_ptr<QSettings> settings;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
                         QString::fromLatin1(kProfileCompany) + '/' + QString::fromLatin1(kProfileApplication) +
                         QStringLiteral(".conf");
    if (!settings || settings->fileName() != path) {
        if (settings)
            settings->sync();
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *settings;
}
} // namespace

int GetProfileInt(const QString& key, int defaultValue)
{
    bool ok = false;
    const int v = profile().value(key, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

// Each value goes to the file as it is written, as a value written to the
// registry does: none waits in the process for its end, when it would land
// wherever the settings file was named then, even in a folder gone since.
void WriteProfileInt(const QString& key, int value)
{
    QSettings& settings = profile();
    settings.setValue(key, value);
    settings.sync();
}

QByteArray GetProfileBinary(const QString& key) { return profile().value(key).toByteArray(); }

void WriteProfileBinary(const QString& key, const QByteArray& value)
{
    QSettings& settings = profile();
    settings.setValue(key, value);
    settings.sync();
}

void FlushProfile() { profile().sync(); }

} // namespace fw
