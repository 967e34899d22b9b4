// Feeds arbitrary bytes to the sound library's WAV reader and to the module
// sound file made from them. Any crash, overflow or leak is a finding, and
// so is a data span outside the file or a module file of another length
// than the 16-byte head and the data the head says the file holds.
#include "resources/CWaveInfo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const WaveHeader header = ParseWaveHeader(file, file.size());
    if (header.read && qint64(header.dataOffset) + header.dataSize > file.size() && header.dataSize != 0)
        abort();
    // Only a head from the start of the file: a longer claimed length must
    // not be believed either.
    const WaveHeader cut = ParseWaveHeader(QByteArrayView(file).first(std::min<qsizetype>(file.size(), 56)),
                                           file.size());
    if (cut.dataSize != header.dataSize)
        abort();
    QByteArray out;
    if (CWaveInfo::ModuleSoundBytes(file, &out) != header.read)
        abort();
    if (header.read && out.size() != 16 + qsizetype(header.dataSize))
        abort();
    (void)header.IsValid();
    return 0;
}
