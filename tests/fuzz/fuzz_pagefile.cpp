// Feeds arbitrary bytes to the page-file reader under the project versions
// at which the page's fields change. A page that loads must store again,
// and what it stores must load and store to the same bytes.
#include "canvas/PageFile.h"

#include <cstdlib>

namespace {

constexpr uint32_t kVersions[] = {266, 282, 283, 299, 300, 302, 323, 332, 333, 2017101, 2017102, 2017108,
                                  2018899, 2018900, 2018929, 2018930, 2018935, 2018936, 2018940, 2018941};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    CWorkArea area;
    QString error;
    if (!LoadPageBytes(bytes, version, area, &error)) {
        if (error.isEmpty())
            abort(); // a refusal always says why
        return 0;
    }
    const QByteArray stored = StorePageBytes(area, version);
    CWorkArea again;
    if (!LoadPageBytes(stored, version, again, &error))
        abort();
    if (StorePageBytes(again, version) != stored)
        abort();
    return 0;
}
