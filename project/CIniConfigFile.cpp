#include "project/CIniConfigFile.h"

#include "fw/base/WorkPoint.h"
#include "fw/files/IniFile.h"

#include <QFileInfo>

namespace {

// The size of the buffer the settings texts are read through, terminator
// included.
constexpr qsizetype kValueBufferSize = 260;

QString cutToBuffer(QString text)
{
    if (text.size() < kValueBufferSize)
        return text;
    qsizetype n = kValueBufferSize - 1;
    // Never keep half of a surrogate pair.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    text.truncate(n);
    return text;
}

} // namespace

CIniConfigFile::CIniConfigFile(const QString& path) : m_strPath(path) {}

CIniConfigFile::~CIniConfigFile() = default;

// Each value is read from the file as the profile functions read it: on a
// slow disk a long read, between which the window is served.
QString CIniConfigFile::GetString(const QString& section, const QString& key, const QString& defaultValue) const
{
    fw::WorkPoint();
    return cutToBuffer(fw::ReadProfileString(m_strPath, section, key, defaultValue));
}

int CIniConfigFile::WriteString(const QString& section, const QString& key, const QString& value) const
{
    return fw::WriteProfileString(m_strPath, section, key, value) ? 1 : 0;
}

unsigned int CIniConfigFile::GetInt(const QString& section, const QString& key, int defaultValue) const
{
    fw::WorkPoint();
    return fw::ReadProfileInt(m_strPath, section, key, defaultValue);
}

int CIniConfigFile::WriteInt(const QString& section, const QString& key, int value) const
{
    return WriteString(section, key, QString::number(value));
}

int CIniConfigFile::WriteStrings(const QList<Entry>& entries) const
{
    fw::IniFile file;
    if (!file.Load(m_strPath))
        return 0;
    const QByteArray before = file.ToBytes();
    for (const Entry& e : entries)
        file.SetValue(e.section, e.key, e.value);
    if (file.ToBytes() == before && QFileInfo::exists(m_strPath))
        return 1;
    return file.Save(m_strPath) ? 1 : 0;
}
