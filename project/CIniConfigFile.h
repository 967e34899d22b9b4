#pragma once
// The project's settings files ("Config.ini") as Windows profile files.
// Every call reads the file anew; nothing is cached. Writes replace the file
// atomically, so a failed write leaves the old file as it was.
#include <QList>
#include <QString>

class CIniConfigFile {
public:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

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
    // Writes the entries in order as WriteString one after another would,
    // but with one read of the file and at most one replacement of it, so
    // a failed write leaves the old file whole. An entry WriteString would
    // refuse is left out. Non-zero when the file could be read and written.
    int WriteStrings(const QList<Entry>& entries) const;

    QString m_strPath;
};
