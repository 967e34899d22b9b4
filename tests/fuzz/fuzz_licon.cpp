// Feeds arbitrary bytes to the ".Licon" package reader and the picture type
// test. Any crash, overflow or leak is a finding, and so is an accepted
// package whose records do not add up to the bytes read or break the rules
// the reader promises (numbers up to 9999, each once).
#include "resources/ClibIconTable.h"

#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<LiconRecord> records;
    QString error;
    if (!ParseLicon(bytes, &records, &error)) {
        if (error.isEmpty() || !records.isEmpty())
            abort();
        return 0;
    }
    qsizetype used = 2;
    std::set<int> ids;
    for (const LiconRecord& r : records) {
        if (r.id < 0 || r.id > 9999 || !ids.insert(r.id).second)
            abort();
        used += 10 + r.file.size();
        (void)DetectImageType(r.file);
    }
    if (used > bytes.size())
        abort();
    return 0;
}
