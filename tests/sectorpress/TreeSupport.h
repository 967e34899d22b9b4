#pragma once
// Host folders for the image tests: files of given sizes with contents that
// differ from file to file, and the volume paths the image should show.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace treesupport {

// Bytes that depend on the seed and the position, so that a block copied to
// the wrong place or from the wrong file shows.
inline QByteArray content(uint64_t size, uint32_t seed)
{
    QByteArray b(qsizetype(size), Qt::Uninitialized);
    uint32_t x = seed * 2654435761u + 12345u;
    for (qsizetype i = 0; i < b.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

// Creates `root` + `relative` (and its folders) with `size` bytes.
inline QByteArray makeFile(const QString& root, const QString& relative, uint64_t size)
{
    const QString path = root + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes = content(size, uint32_t(qHash(relative)));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return {};
    return bytes;
}

// What a folder should look like on the volume: volume path ("/KDRV/X.BIN")
// of each file with its host path, and the volume paths of the folders.
struct Expected {
    std::map<QString, QString> files;
    std::map<QString, bool> folders;
};

// a-z upper-cased, the rest as it is: the volume's form of a host name.
inline QString volumeForm(const QString& relative)
{
    QString s = relative;
    for (QChar& c : s) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return s;
}

// Writes the first `used` bytes of an image as a disk of `size` bytes whose
// other bytes read zero, as on a module whose disk held other data before:
// a volume that checks out there needs nothing past the used size.
inline bool writeDisk(const QString& path, const uint8_t* data, uint64_t used, uint64_t size)
{
    const int fd = open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, data, used) == ssize_t(used) && ftruncate(fd, off_t(size)) == 0;
    return close(fd) == 0 && ok;
}

} // namespace treesupport
