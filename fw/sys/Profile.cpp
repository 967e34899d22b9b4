#include "fw/sys/Profile.h"

#include <QSettings>

namespace fw {

namespace {
QSettings& profile()
{
    static QSettings settings(QString::fromLatin1(kProfileCompany), QString::fromLatin1(kProfileApplication));
    return settings;
}
} // namespace

int GetProfileInt(const QString& key, int defaultValue)
{
    bool ok = false;
    const int v = profile().value(key, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

void WriteProfileInt(const QString& key, int value) { profile().setValue(key, value); }

QByteArray GetProfileBinary(const QString& key) { return profile().value(key).toByteArray(); }

void WriteProfileBinary(const QString& key, const QByteArray& value) { profile().setValue(key, value); }

void FlushProfile() { profile().sync(); }

} // namespace fw
