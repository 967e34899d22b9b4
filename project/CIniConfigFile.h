#pragma once
// The project's settings files ("Config.ini") as Windows profile files.
// Every call reads the file anew; nothing is cached. Writes replace the file
// atomically, so a failed write leaves the old file as it was.
#include <QString>

class CIniConfigFile {
public:
    explicit CIniConfigFile(const QString& path);
    virtual ~CIniConfigFile();

    // The value of the key, read as through a buffer of 260 characters: a
    // longer value (or default) comes back cut to 259 characters. The
    // default when the key or the file is missing.
    QString GetString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Non-zero when the value was written.
    int WriteString(const QString& section, const QString& key, const QString& value) const;
    // The value as the profile reader converts numbers (fw::ProfileIntFromText);
    // the default when the key is missing or empty.
    unsigned int GetInt(const QString& section, const QString& key, int defaultValue) const;
    // Writes the number as signed decimal text; non-zero when written.
    int WriteInt(const QString& section, const QString& key, int value) const;

    QString m_strPath;
};
