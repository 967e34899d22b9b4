// Feeds arbitrary bytes, as the sound list "waves.data" of a project's
// sound folder, to its reader under the project stamps the reader is run
// with (the first byte picks one). A damaged list must leave the library as
// it was and say why; a list that was read must store and read back to the
// same bytes. Any crash, overflow or leak is a finding.
#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "fw/archive/CArchive.h"

#include <cstdlib>

namespace {

constexpr int kStamps[] = {299, 300, 2017169, 2018904, 2018936, 2018941};

QByteArray stored(CWaveInfo& waves)
{
    CArchive ar;
    waves.Serialize(ar);
    return ar.Data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    CProjectManager& p = fuzz::ScratchProject(folder);
    const int stamp = kStamps[data[0] % (sizeof kStamps / sizeof kStamps[0])];
    CWaveInfo waves;
    waves.SetHost(&p);
    waves.AddWave(QStringLiteral("kept"));
    const QByteArray before = stored(waves);

    fuzz::WriteFile(p.GetWaveDir() + QStringLiteral("waves.data"), fuzz::Bytes(data + 1, size - 1));
    QString error;
    if (!waves.Load(stamp, &error)) {
        if (error.isEmpty() || stored(waves) != before)
            abort();
        return 0;
    }
    const QByteArray first = stored(waves);
    if (!waves.Save(&error))
        abort();
    if (!waves.Load(stamp, &error) || stored(waves) != first)
        abort();
    return 0;
}
