// The font configuration "fconfg.qxf" and a user font's settings file, read
// from any bytes: never a crash, never a read beyond the input.
#include "fonts/maker/CFontLibrary.h"
#include "fonts/maker/CFontSettings.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CFontLibrary library;
    library.ParseFontConfig(bytes);
    (void)library.BuildFontConfig();
    CFontSettings settings;
    ParseFontSettings(bytes, &settings);
    (void)BuildFontSettings(settings);
    return 0;
}
