// Lays out a folder tree in the scratch folder from arbitrary bytes (files,
// folders and links, with any names the file system takes, to four levels)
// and runs the disk-image library over it: the host-folder walk, then the
// image built from it. An image is no larger than its buffer and a whole
// number of 4096-byte blocks. Any crash, overflow or leak is a finding.
#include "FuzzSupport.h"
#include "sectorpress/HostFolder.h"
#include "sectorpress/ImageBuilder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMostEntries = 64;
constexpr int kMostLevels = 4;

// The path of an entry: its line split at "/", without empty, "." and ".."
// parts and without zero bytes.
QByteArray entryPath(const QByteArray& line)
{
    QList<QByteArray> parts;
    for (QByteArray part : line.split('/')) {
        part.replace('\0', QByteArray());
        if (part.isEmpty() || part == "." || part == "..")
            continue;
        parts.append(part.left(200));
        if (parts.size() == kMostLevels)
            break;
    }
    return parts.join('/');
}

// One entry a line: the first byte's low two bits give its kind (file,
// folder, link to the root's parent, link to the first entry), its other
// bits the file's size in 37-byte steps; the rest is the path.
void layOut(const QByteArray& input, const QString& root)
{
    QString first;
    int made = 0;
    for (const QByteArray& line : input.split('\n')) {
        if (line.isEmpty() || ++made > kMostEntries)
            break;
        const QByteArray relative = entryPath(line.mid(1));
        if (relative.isEmpty())
            continue;
        const QString path = root + QString::fromLocal8Bit(relative);
        const QByteArray native = QFile::encodeName(path);
        const int pos = native.lastIndexOf('/');
        QDir().mkpath(QFile::decodeName(native.left(pos)));
        switch (uint8_t(line[0]) & 3) {
        case 0:
            if (FILE* f = std::fopen(native.constData(), "wb")) {
                const std::vector<char> bytes(size_t(uint8_t(line[0]) >> 2) * 37, 'x');
                if (!bytes.empty())
                    std::fwrite(bytes.data(), 1, bytes.size(), f);
                std::fclose(f);
            }
            break;
        case 1: QDir().mkpath(path); break;
        case 2: (void)symlink("..", native.constData()); break;
        case 3:
            if (!first.isEmpty())
                (void)symlink(QFile::encodeName(first).constData(), native.constData());
            break;
        }
        if (first.isEmpty())
            first = path;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    static FILE* diagnostics = std::fopen("/dev/null", "w");
    const QString root = fuzz::FreshFolder() + QStringLiteral("tree/");
    QDir().mkpath(root);
    layOut(fuzz::Bytes(data + 1, size - 1), root);
    const std::string folder = QFile::encodeName(root).toStdString();

    sectorpress::CVolumeNode tree;
    std::string error;
    if (!sectorpress::ReadHostFolder(folder, tree, error) && error.empty())
        abort(); // a refusal always says why

    // One buffer for all inputs: a fresh one of megabytes a run costs more
    // than the build itself. It is cleared as a new one would be.
    const uint64_t imageBytes = (1ull + (data[0] & 3)) << 20;
    static std::vector<uint8_t> image(4u << 20);
    std::fill_n(image.begin(), imageBytes, 0);
    sectorpress::CImageBuilder builder(image.data(), imageBytes, diagnostics);
    const uint32_t partition = uint32_t(imageBytes);
    const uint32_t used = builder.Build(&partition, 1, folder, data[0] & 4);
    if (used > imageBytes || used % 4096 != 0)
        abort();
    return 0;
}
