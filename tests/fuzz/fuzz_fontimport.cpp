// Feeds arbitrary bytes, as a TrueType file, to the import of a TrueType
// font into a project's extension slot. A file taken must be copied whole,
// name its slot, and open and draw through FreeType as the editor and the
// compile use it; a file refused must leave the font folder and the slot
// as they were. Any crash, overflow or leak is a finding.
#include "FuzzSupport.h"
#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/gfx/GlyphFace.h"
#include "project/CProjectManager.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 21))
        return 0;
    fuzz::Setup();
    static const QString folder = fuzz::FreshFolder();
    static CProjectManager* project = [] {
        auto* p = new CProjectManager;
        p->m_strLocation = folder;
        p->m_strWorkFolderName = QStringLiteral("Demo_0.tmp");
        p->m_strProjectName = QStringLiteral("Demo");
        return p;
    }();
    static CFontLibrary* fonts = [] {
        auto* f = new CFontLibrary;
        f->SetProject(project);
        // The refusals' lines go nowhere: printing them would take longer
        // than the import.
        theApp.SetOutputSink([](const QString&) {});
        return f;
    }();
    const QString source = folder + QStringLiteral("in/Face.ttf");
    const QByteArray bytes = fuzz::Bytes(data, size);
    fuzz::WriteFile(source, bytes);

    const QString name = fonts->ImportTrueTypeFont(224, source);
    const QString fontFolder = project->GetFontDir();
    const QString copy = fontFolder + QStringLiteral("Face.ttf");
    if (name.isEmpty()) {
        if (QFileInfo::exists(copy) || !fonts->FindExtFontSlotById(224)->name.isEmpty())
            abort();
        return 0;
    }
    if (name != QStringLiteral("Face.ttf") || fonts->FindExtFontSlotById(224)->name != name ||
        fuzz::ReadFile(copy) != bytes)
        abort();
    fw::gfx::LogicalFont font;
    font.height = -24;
    fw::gfx::GlyphFace face;
    if (!face.CreateFromFile(copy, 0, font))
        abort();
    fw::gfx::GlyphMetrics metrics;
    for (uint32_t ch : {uint32_t('A'), 0x4E2Du})
        face.GetGlyphBitmap(ch, fw::gfx::FixedMatrix{}, &metrics, nullptr, 0);
    fonts->DeleteExtFont(224);
    if (QFileInfo::exists(copy))
        abort();
    return 0;
}
