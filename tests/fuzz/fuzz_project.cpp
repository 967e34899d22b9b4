// Feeds arbitrary bytes to the project file reader: the project's fields,
// the configuration record and every table (VPs, pages, page pictures,
// icons, animations, icon libraries, global pages), as a working copy in
// the scratch folder opens it. A file that loads must store again, and what
// it stores must load and store to the same bytes. Any crash, overflow or
// leak is a finding, and so is a refusal that does not say why.
#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "fw/archive/CArchive.h"

#include <cstdlib>

namespace {

QByteArray store(CProjectManager& p)
{
    CArchive out;
    p.Serialize(out);
    return out.Data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Setup();
    const QString location = fuzz::FreshFolder();
    CProjectManager& p = fuzz::ScratchProject(location, 0);
    p.GetResourceDir();
    CArchive ar(fuzz::Bytes(data, size), 0);
    p.Serialize(ar);
    if (ar.HasError() || !p.m_bFileAccepted) {
        if (p.m_strLoadError.isEmpty())
            abort(); // a refusal always says why
        return 0;
    }
    const QByteArray stored = store(p);
    CProjectManager& again = fuzz::ScratchProject(location, 1);
    CArchive back(stored, 0);
    again.Serialize(back);
    if (back.HasError() || !again.m_bFileAccepted || !back.AtEnd())
        abort();
    if (store(again) != stored)
        abort();
    return 0;
}
