// Feeds arbitrary bytes, as the glyph files of a project's fonts, to the
// font library's loading of them and to the font simulator that draws a
// text with them: a module font slot's file in the program font folder, a
// system font's file, or a user font's files "<id>A/B/C/D_<w>x<h>.bin" in
// the project font folder, under the code pages that choose the tables.
// The input: the kind (bits 0-1 of the first byte, bit 2 the trimmed
// layout, bits 3-5 the alignment), the slot (second byte), the code page
// (third byte), the text's length (fourth byte, up to 31) and the text,
// then the glyph file; a user font's files are split at "\xFF\xFE\xFD".
// Any crash, overflow or leak is a finding.
#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "fonts/CFontSimulator.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/gfx/CDC.h"
#include "fw/sys/ProgramFolder.h"

#include <QImage>

#include <cstdlib>

namespace {

// Module slots of each cell shape, one-byte and two-byte ones.
constexpr uint16_t kModuleSlots[] = {31, 63, 65, 51, 33, 53, 35, 37, 57, 61, 59, 17, 69, 0, 20, 1, 23, 67, 25, 54};
constexpr int kCodePages[] = {256, 257, 258, 259, 260, 932, 936, 949, 950, 1250, 1252, 1256};
constexpr const char* kSystemFiles[] = {"8_ASCII_Sys.bin", "16_ASCII_Sys.bin", "24_ASCII_Sys.bin", "32_ASCII_Sys.bin",
                                        "48_NUM_Sys.bin",  "64_NUM_Sys.bin",   "80_NUM_Sys.bin"};
constexpr uint16_t kSystemIds[] = {3, 5, 8, 11, 13, 14, 15};
// User font shapes: width, height.
constexpr int kUserShapes[][2] = {{8, 16}, {12, 24}, {16, 32}, {6, 12}, {24, 48}, {1, 1}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1 << 22))
        return 0;
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    fw::SetProgramFolder(folder + QStringLiteral("bin/"));
    CProjectManager& project = fuzz::ScratchProject(folder);
    const QString fontFolder = project.GetProjectDir() + QStringLiteral("Resource/Font/");
    const QString programFolder = folder + QStringLiteral("bin/Font/");
    fuzz::WriteFile(fontFolder + QStringLiteral("keep"), QByteArray());

    const uint8_t kind = data[0];
    const uint8_t slot = data[1];
    const size_t textLength = std::min<size_t>(data[3] & 31, size - 4);
    const QByteArray text = fuzz::Bytes(data + 4, textLength);
    const QByteArray file = fuzz::Bytes(data + 4 + textLength, size - 4 - textLength);

    CFontLibrary fonts;
    fonts.SetProject(&project);
    fonts.FillSystemFonts();
    fonts.FillModuleFonts();
    fonts.FillUserFontSlots();
    fonts.FillExtFontSlots();
    fonts.SetCodePage(kCodePages[data[2] % std::size(kCodePages)]);
    fonts.SetCountry(data[2] >> 4);

    QString name;
    switch (kind & 3) {
    case 0:
    case 3: {
        const uint16_t id = kModuleSlots[slot % std::size(kModuleSlots)];
        name = QStringLiteral("Fuzz");
        fuzz::WriteFile(programFolder + name + QStringLiteral(".bin"), file);
        fonts.AssignModuleFont(id, name);
        break;
    }
    case 1: {
        const size_t pick = slot % std::size(kSystemFiles);
        fuzz::WriteFile(programFolder + QLatin1String(kSystemFiles[pick]), file);
        name = fonts.GetFontNameById(kSystemIds[pick]);
        break;
    }
    case 2: {
        const uint16_t id = 160 + (slot & 63);
        const auto& shape = kUserShapes[(slot >> 6) % std::size(kUserShapes)];
        const uint16_t type = kFontKindUserHalf + (data[2] & 1 ? 2 : data[2] & 2 ? 1 : 0);
        const QList<QByteArray> parts = fuzz::Split(file, "\xFF\xFE\xFD", 4);
        const char letters[] = {'A', 'B', 'C', 'D'};
        for (int i = 0; i < 4; ++i) {
            const int w = i < 2 ? shape[0] : shape[1];
            fuzz::WriteFile(fontFolder + CFontLibrary::UserFontFileName(letters[i], id, w, shape[1]),
                            parts.value(i));
        }
        name = QStringLiteral("User");
        fonts.UpdateUserFontSlot(id, name, shape[0], 0, shape[1], shape[1], type, QStringLiteral("Face"), {});
        break;
    }
    }
    fonts.ClearFontData();
    fonts.LoadFontData();
    fonts.CheckExtFontFiles();

    CFontSimulator sim;
    sim.SetFontLibrary(&fonts);
    if (!sim.SelectFont(name, 0))
        return 0;
    QImage canvas(64, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        fw::gfx::CDC dc(canvas);
        sim.SetColors(0, 0xFFFFFF, 1);
        sim.SetDrawingOrigin(slot & 7, 0);
        sim.DrawString(text.constData(), int(text.size()), CRect(-3, 2, 50, 38), (kind >> 3) & 7, &dc,
                       (kind >> 2) & 1);
    }
    for (CFontSimulator::Rule rule : {CFontSimulator::Rule::SingleByte, CFontSimulator::Rule::Gbk,
                                      CFontSimulator::Rule::Big5})
        sim.MeasureTrimmed(text.constData(), int(text.size()), rule, slot & 1);
    fw::SetProgramFolder(QString());
    return 0;
}
