// Feeds arbitrary bytes, as "data.bin" in the program folder, to the
// reader of the editor's settings record. What is read must store as 312
// bytes that read back to the same record, and a saved record must read
// back as saved. Any crash, overflow or leak is
// a finding.
#include "FuzzSupport.h"
#include "project/EditorStateData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    fuzz::WriteFile(folder + QStringLiteral("data.bin"), fuzz::Bytes(data, size));
    EditorStateData state;
    state.Load(folder);
    const QByteArray stored = state.ToBytes();
    if (stored.size() != EditorStateData::kFileSize)
        abort();
    EditorStateData again;
    again.FromBytes(stored);
    if (again.ToBytes() != stored)
        abort();
    // Saving stamps the record and clears its reserved fields; the file
    // then reads back as saved.
    state.Save(folder);
    EditorStateData reread;
    reread.Load(folder);
    if (reread.ToBytes() != state.ToBytes())
        abort();
    return 0;
}
