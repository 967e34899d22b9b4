// The two "Build Font" dialogs: what each opens with for each mode and
// slot size, the preview drawn again on every option, the files Generate
// writes (names and sizes from the file layouts), the name and kind they
// return, the settings kept for the next opening, the common baseline,
// stopping and failing runs that leave the earlier files, and a generated
// glyph against a bare FreeType rendering of the same character.
#include "FixedModesDisk.h"
#include "ForkKill.h"
#include "ScratchMounts.h"
#include "fw/files/FileGroup.h"
#include "DialogTestSupport.h"
#include "../project/ProjectFolderSupport.h"

#include "dialogs/CDlgFontMake2.h"
#include "dialogs/CDlgFontMaker.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/gfx/GlyphFace.h"
#include "project/FileGroupTelling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QRegularExpression>
#include <QThread>
#include <QKeyEvent>
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace font_builders_test {

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString kLatinFace = QStringLiteral("Liberation Sans");

QStringList comboTexts(const QComboBox* c)
{
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t;
}

QStringList listTexts(const QListWidget* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

QStringList hexRange(std::initializer_list<std::pair<int, int>> ranges)
{
    QStringList t;
    for (const auto& [from, to] : ranges)
        for (int c = from; c <= to; ++c)
            t << QString::asprintf("%02X", c);
    return t;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class FontBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fw::gfx::FindFontFile(kLatinFace, 400, false, nullptr).isEmpty() ||
            fw::gfx::InstalledFamilies().isEmpty())
            GTEST_SKIP() << "no font is installed";
        QDir().mkpath(user());
        QDir().mkpath(project());
    }
    QString user() const { return dir.path() + QStringLiteral("user/Font/"); }
    QString project() const { return dir.path() + QStringLiteral("project/Resource/Font/"); }

    // A module-slot builder for the slot, writing into the test folders.
    std::unique_ptr<CDlgFontMaker> maker(int w, int h, int mode)
    {
        auto d = std::make_unique<CDlgFontMaker>();
        d->m_strUserFontFolder = user();
        d->m_strProjectFontFolder = project();
        d->SetSlot(w, h, mode);
        return d;
    }
    std::unique_ptr<CDlgFontMake2> make2(uint16_t id = 160, int autoWidth = 1, int dbcsWidth = 1)
    {
        auto d = std::make_unique<CDlgFontMake2>();
        d->m_strFolder = project();
        d->m_bModelAutoWidth = autoWidth;
        d->m_bModelDbcsWidth = dbcsWidth;
        d->SetFontId(id);
        d->InitDialog();
        return d;
    }
    void expectEveryModuleSlotKillWhole(const QString& userFolder, const QString& projectFolder, const char* what);
    static void selectFace(QComboBox* faces, const QString& face)
    {
        const int i = faces->findText(face);
        ASSERT_GE(i, 0) << face.toStdString();
        faces->setCurrentIndex(i);
        emit faces->activated(i);
    }

    testsupport::TempFolder dir;
    ScriptedDialogs dialogs;
};

// ---- Build Font for a module font slot ----

TEST_F(FontBuilders, ModuleSlotBuilderOpensWithTheListsAndDefaultsOfEachMode)
{
    struct Row {
        int w, h, mode;
        QStringList charSets;
        int charSet;
        bool charSetEnabled, countryEnabled;
        QStringList first, second;
        QString firstSel, secondSel;
        int pointSize, total;
    };
    const QStringList all = {"ASCII (ANSI/OEM)", "GB2312 (Simplified Chinese)", "GB2312 (Traditional Chinese)",
                             "GBK (Simplified Chinese)"};
    const QStringList gb = {"GB2312 (Simplified Chinese)", "GB2312 (Traditional Chinese)"};
    const Row rows[] = {
        {8, 16, 1, all, 0, false, true, hexRange({{0, 0x7F}}), hexRange({{0, 0x7F}}), "00", "41", 10, 128},
        {12, 24, 1, all, 0, false, true, hexRange({{0, 0x7F}}), hexRange({{0, 0x7F}}), "00", "41", 18, 128},
        {16, 16, 2, gb, 0, true, false, hexRange({{0xA1, 0xF7}}), hexRange({{0xA1, 0xFE}}), "CE", "A2", 10, 8178},
        {24, 24, 2, gb, 0, true, false, hexRange({{0xA1, 0xF7}}), hexRange({{0xA1, 0xFE}}), "CE", "A2", 18, 8178},
        {28, 28, 3, all, 3, false, false, hexRange({{0x81, 0xF7}}), hexRange({{0x40, 0x7E}, {0x80, 0xFE}}), "CE",
         "A2", 19, 23940},
        {48, 48, 3, all, 3, false, false, hexRange({{0x81, 0xF7}}), hexRange({{0x40, 0x7E}, {0x80, 0xFE}}), "CE",
         "A2", 32, 23940},
        {18, 18, 3, all, 3, false, false, hexRange({{0x81, 0xF7}}), hexRange({{0x40, 0x7E}, {0x80, 0xFE}}), "CE",
         "A2", 8, 23940},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QString("%1x%2 mode %3").arg(r.w).arg(r.h).arg(r.mode).toStdString());
        auto d = maker(r.w, r.h, r.mode);
        EXPECT_EQ(d->windowTitle(), "Build Font");
        EXPECT_EQ(d->WidthEdit()->text(), QString::number(r.w));
        EXPECT_EQ(d->HeightEdit()->text(), QString::number(r.h));
        EXPECT_FALSE(d->WidthEdit()->isEnabled());
        EXPECT_FALSE(d->HeightEdit()->isEnabled());
        EXPECT_EQ(comboTexts(d->CharacterSetList()), r.charSets);
        EXPECT_EQ(d->CharacterSetList()->currentIndex(), r.charSet);
        EXPECT_EQ(d->CharacterSetList()->isEnabled(), r.charSetEnabled);
        EXPECT_EQ(comboTexts(d->CountryList()),
                  QStringList({"USA", "France", "Germany", "United Kingdom", "DenmarkⅠ", "DenmarkⅡ", "Sweden",
                               "Italy", "Spain", "Japan", "Norway"}));
        EXPECT_EQ(d->CountryList()->currentText(), "USA");
        EXPECT_EQ(d->CountryList()->isEnabled(), r.countryEnabled);
        EXPECT_EQ(d->CodePageBox()->isEnabled(), r.mode == 1);
        EXPECT_FALSE(d->CodePageBox()->isChecked());
        EXPECT_FALSE(d->CodePageList()->isEnabled());
        // The installed code pages the module knows, 858 among them; 437 first chosen.
        EXPECT_EQ(d->CodePageList()->currentData().toInt(), 437);
        EXPECT_EQ(d->CodePageList()->currentText(), "437   (OEM - United States)");
        EXPECT_GE(d->CodePageList()->findData(858), 0);
        EXPECT_EQ(d->CodePageList()->count(), 19);
        EXPECT_EQ(listTexts(d->FirstByteList()), r.first);
        EXPECT_EQ(listTexts(d->SecondByteList()), r.second);
        EXPECT_EQ(d->FirstByteList()->currentItem()->text(), r.firstSel);
        EXPECT_EQ(d->SecondByteList()->currentItem()->text(), r.secondSel);
        EXPECT_EQ(d->FirstByteList()->isEnabled(), r.mode != 1);
        EXPECT_EQ(d->SizeSpin()->value(), r.pointSize);
        EXPECT_EQ(d->Progress()->maximum(), r.total);
        EXPECT_EQ(d->Preview()->size(), QSize(r.w, r.h));
        EXPECT_EQ(d->Maker().CellWidth(), r.w);
        EXPECT_EQ(d->Maker().CellHeight(), r.h);
        EXPECT_TRUE(d->Maker().HasFont());
        // "宋体" when installed, else what fontconfig draws it with, named.
        if (d->FaceList()->findText(QStringLiteral("宋体")) < 0) {
            EXPECT_EQ(d->RequestedFace(), QStringLiteral("宋体"));
            EXPECT_EQ(d->FallbackFace(), d->FaceList()->currentText());
            EXPECT_TRUE(d->FaceNote()->text().contains(d->FallbackFace())) << d->FaceNote()->text().toStdString();
            EXPECT_TRUE(d->FaceNote()->text().contains(QStringLiteral("宋体")));
        }
    }
}

// The mode a module slot opens the builder with, by the slot's kind.
TEST(FontBuilderModes, ModeOfTheSlotKind)
{
    struct Row {
        uint16_t slot;
        int mode;
    };
    for (const Row r : {Row{31, 1}, Row{51, 1}, Row{17, 2}, Row{0, 2}, Row{1, 2}, Row{69, 2}, Row{23, 3}, Row{54, 3},
                        Row{67, 3}, Row{2, 0}, Row{39, 0}, Row{75, 0}}) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(CDlgFontMaker::ModeOfKind(CFontLibrary::GetModuleFontKind(r.slot)), r.mode);
    }
}

// Every option draws the preview again; those that move or change ink
// change the picture.
TEST_F(FontBuilders, ModuleSlotBuilderRedrawsThePreviewOnEveryOption)
{
    auto d = maker(24, 24, 2);
    // A face with the Chinese characters (the default one or its stand-in).
    if (d->FaceList()->findText(QStringLiteral("Noto Sans CJK SC")) >= 0)
        selectFace(d->FaceList(), QStringLiteral("Noto Sans CJK SC"));
    d->SizeSpin()->setValue(24);
    d->RefreshPreview();
    struct Row {
        const char* option;
        std::function<void(CDlgFontMaker&)> change;
        bool changesPicture;
    };
    const Row rows[] = {
        {"bold", [](CDlgFontMaker& x) { x.BoldBox()->click(); }, true},
        {"italic", [](CDlgFontMaker& x) { x.ItalicBox()->click(); }, true},
        {"size", [](CDlgFontMaker& x) { x.SizeSpin()->setValue(16); }, true},
        {"size 5 only redraws", [](CDlgFontMaker& x) { x.SizeSpin()->setValue(5); }, false},
        {"x scale", [](CDlgFontMaker& x) { x.XScaleSpin()->setValue(5); }, true},
        {"y scale", [](CDlgFontMaker& x) { x.YScaleSpin()->setValue(-3); }, true},
        {"x shift", [](CDlgFontMaker& x) { x.XShiftSpin()->setValue(3); }, true},
        {"y shift", [](CDlgFontMaker& x) { x.YShiftSpin()->setValue(2); }, true},
        {"reverse", [](CDlgFontMaker& x) { x.ReverseBox()->click(); }, true},
        {"centred", [](CDlgFontMaker& x) { x.CenteredBox()->click(); }, true},
        {"bottomed", [](CDlgFontMaker& x) { x.BottomedBox()->click(); }, true},
        {"default", [](CDlgFontMaker& x) { x.DefaultButton()->click(); }, true},
        {"traditional", [](CDlgFontMaker& x) {
             x.CharacterSetList()->setCurrentIndex(1);
             emit x.CharacterSetList()->activated(1);
         }, false},
        {"second byte", [](CDlgFontMaker& x) { x.SecondByteList()->setCurrentRow(0); }, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.option);
        const int draws = d->Preview()->DrawCount();
        const QImage before = d->Preview()->Picture();
        r.change(*d);
        EXPECT_GT(d->Preview()->DrawCount(), draws);
        EXPECT_EQ(d->Preview()->Picture().size(), QSize(24, 24));
        if (r.changesPicture) {
            EXPECT_NE(d->Preview()->Picture(), before);
        }
    }
    // Size 300 becomes 256; centred shows its offset and locks the X shift.
    d->SizeSpin()->setValue(300);
    EXPECT_EQ(d->SizeSpin()->value(), 256);
    d->SizeSpin()->setValue(24);
    d->CenteredBox()->click();
    EXPECT_FALSE(d->XShiftSpin()->isEnabled());
    EXPECT_EQ(d->XShiftSpin()->value(), d->Maker().m_nXOffset);
    EXPECT_EQ(d->Maker().m_nXOffset, (24 - d->Maker().Glyph().bbx) / 2);
    // Scales hold to -10..10.
    d->XScaleSpin()->setValue(40);
    EXPECT_EQ(d->XScaleSpin()->value(), 10);
}

TEST_F(FontBuilders, ModuleSlotBuilderWritesTheFileAndReturnsItsNameAndKind)
{
    struct Row {
        int w, h, mode;
        const char* country;  // ASCII: the country chosen
        int codePage;         // ASCII: 0 without the box
        int charSet;          // row of the character-set list
        QString name;         // "%1" the face
        qsizetype bytes;
        uint16_t kind;
    };
    const Row rows[] = {
        {8, 16, 1, "France", 0, 0, "16_ASCII_France_CP437 (8x16)", 128 * 16, 256},
        {8, 16, 1, "USA", 1252, 0, "16_ASCII_USA_CP1252 (8x16)", 256 * 16, 256},
        {16, 16, 2, nullptr, 0, 0, "16_GB2312_%1 (16x16)", 261696, 512},
        {16, 16, 2, nullptr, 0, 1, "16_GB2312_%1 (16x16)", 261696, 512},
        {16, 16, 3, nullptr, 0, 3, "16_GBK_%1 (16x16)", 23940 * 32, 768},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name.toStdString() + " " + std::to_string(r.charSet));
        auto d = maker(r.w, r.h, r.mode);
        if (r.country) {
            d->CountryList()->setCurrentIndex(d->CountryList()->findText(QLatin1String(r.country)));
            emit d->CountryList()->activated(d->CountryList()->currentIndex());
        }
        if (r.codePage) {
            d->CodePageBox()->click();
            EXPECT_EQ(listTexts(d->SecondByteList()).size(), 256);
            d->CodePageList()->setCurrentIndex(d->CodePageList()->findData(r.codePage));
            emit d->CodePageList()->activated(d->CodePageList()->currentIndex());
        }
        if (r.charSet != d->CharacterSetList()->currentIndex()) {
            d->CharacterSetList()->setCurrentIndex(r.charSet);
            emit d->CharacterSetList()->activated(r.charSet);
        }
        const QString face = d->FaceList()->currentText();
        const QString name = r.name.contains("%1") ? r.name.arg(face) : r.name;
        dialogs.boxes.clear();
        d->GenerateButton()->click();
        EXPECT_TRUE(d->IsRunning() || d->Progress()->value() >= 0);
        EXPECT_FALSE(d->FaceList()->isEnabled());
        d->WaitForResult();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(dialogs.boxes, QStringList("Build font succeed!"));
        EXPECT_EQ(d->GetResultName(), name);
        EXPECT_EQ(d->GetResultKind(), r.kind);
        EXPECT_EQ(d->Progress()->value(), d->Progress()->maximum());
        // The same whole file in the per-user and in the project font folder;
        // its name is one the font library offers for the slot.
        const QByteArray inProject = readFile(project() + name + ".bin");
        EXPECT_EQ(inProject.size(), r.bytes);
        EXPECT_EQ(readFile(user() + name + ".bin"), inProject);
        uint16_t kind = 0;
        EXPECT_TRUE(CFontLibrary::ParseFontFileName(name + ".bin", &kind, r.w, r.h));
        EXPECT_EQ(kind, r.kind);
        EXPECT_EQ(filesIn(project()).filter(QLatin1String(".velquin-")), QStringList());
        if (r.country && QLatin1String(r.country) == QLatin1String("France")) {
            // 0x40 holds "à": not empty, and 0x20 (space) is an empty slot.
            EXPECT_NE(inProject.mid(0x40 * 16, 16), QByteArray(16, '\0'));
            EXPECT_EQ(inProject.mid(0x20 * 16, 16), QByteArray(16, '\0'));
        }
    }
}

// The user's case: an ASCII slot of 12 x 24 with the builder's defaults,
// whose face (the desktop's stand-in for "宋体") draws 'M', 'W', 'O', 'Q',
// 'm' and 'w' wider than the cell and, at 18 points, taller than 24 rows:
// the preview's note names the characters that do not fit before the run,
// the file's 'M' keeps both its stems, and the run says once that glyphs
// were narrowed and once which lose rows.
TEST_F(FontBuilders, ModuleSlotBuilderNarrowsWideGlyphsAndSaysSoOnce)
{
    auto d = maker(12, 24, 1);
    const QString face = d->FaceList()->currentText();
    fw::gfx::LogicalFont probe;
    probe.face = face;
    fw::gfx::GlyphFace drawn;
    if (!drawn.Create(probe) || !drawn.HasCharacter(0x4E2D))
        GTEST_SKIP() << "no installed face draws Chinese for 宋体";
    EXPECT_EQ(d->SizeSpin()->value(), 18);
    d->SecondByteList()->setCurrentRow('M');
    auto* note = d->findChild<QLabel*>(QStringLiteral("FitNote"));
    ASSERT_NE(note, nullptr) << "the preview names what does not fit";
    EXPECT_FALSE(note->isHidden());
    for (const char* c : {"M", "W", "O", "Q", "m", "w"})
        EXPECT_TRUE(note->text().contains(QLatin1String(" ") + c + " ") || note->text().contains(QLatin1String("(") + c + " "))
            << c << " in " << note->text().toStdString();
    const QImage previewM = d->Preview()->Picture();

    dialogs.lines.clear();
    d->OnGenerate();
    d->WaitForResult();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    const QByteArray file = readFile(project() + d->GetResultName() + ".bin");
    ASSERT_EQ(file.size(), 128 * 48);
    // 'M': the left and the right stem (in its three outer columns), each
    // over most of its rows; cut to its left part, the right columns hold
    // a few rows of a diagonal.
    const auto ink = [&](int code, int x, int y) { return (uint8_t(file[code * 48 + y * 2 + x / 8]) & (0x80 >> (x % 8))) != 0; };
    QRect box;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 12; ++x)
            if (ink('M', x, y)) {
                box |= QRect(x, y, 1, 1);
                EXPECT_EQ(previewM.pixel(x, y), qRgb(255, 255, 255)) << "the preview showed the file's 'M'";
            }
    ASSERT_FALSE(box.isEmpty());
    int left = 0, right = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        left += ink('M', box.left(), y) || ink('M', box.left() + 1, y) || ink('M', box.left() + 2, y);
        right += ink('M', box.right(), y) || ink('M', box.right() - 1, y) || ink('M', box.right() - 2, y);
    }
    EXPECT_GE(right * 4, box.height() * 3) << "the right stem of 'M' is there";
    EXPECT_GE(left * 4, box.height() * 3);
    const QStringList narrowed = dialogs.lines.filter(QStringLiteral("narrowed"));
    ASSERT_EQ(narrowed.size(), 1) << dialogs.lines.join(u'\n').toStdString();
    EXPECT_TRUE(narrowed[0].startsWith(QStringLiteral("WARNING:")));
    EXPECT_TRUE(narrowed[0].contains(face));
    EXPECT_TRUE(narrowed[0].contains(QStringLiteral("12x24")));
    const QStringList cut = dialogs.lines.filter(QStringLiteral("lose rows"));
    ASSERT_EQ(cut.size(), 1) << dialogs.lines.join(u'\n').toStdString();
    for (const char* c : {" g ", " y "})
        EXPECT_TRUE(cut[0].contains(QLatin1String(c))) << cut[0].toStdString();
    EXPECT_EQ(dialogs.lines.size(), 2) << dialogs.lines.join(u'\n').toStdString();
}

namespace {

// The rows of a 1-bit picture (rows of `pitch` bytes) that hold ink.
int inkRowCount(const uint8_t* bits, int rows, int pitch)
{
    int n = 0;
    for (int y = 0; y < rows; ++y)
        n += std::any_of(bits + y * pitch, bits + (y + 1) * pitch, [](uint8_t b) { return b != 0; });
    return n;
}

// The number of characters the builder's line says lose rows; 0 without
// such a line.
int charactersSaidToLoseRows(const QStringList& lines)
{
    const QStringList cut = lines.filter(QStringLiteral("lose rows"));
    if (cut.isEmpty())
        return 0;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("and (\\d+) characters \\(")).match(cut[0]);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The rows ImageMagick's drawing of a character holds, with the face file
// at the size in points on the 96-dpi screen; 0 where it cannot say.
int imageMagickRows(const QString& fontFile, int points, const QString& character)
{
    const auto r = testsupport::run(QStringLiteral("convert"),
                                    {"-font", fontFile, "-density", "96", "-pointsize", QString::number(points),
                                     "label:" + character, "-trim", "-format", "%h", "info:"});
    return r.exitCode == 0 ? QString::fromLatin1(r.out).trimmed().toInt() : 0;
}

} // namespace

// The builder's note against the file it builds, for a table of faces and
// sizes: the user reads the note with the focus where the dialog puts it
// first (the size box) and presses Enter, which builds. The run's lines
// are the note the user read, and the characters the note names as losing
// rows are those that lose rows in the file against the face drawn at the
// size the dialog shows: the first size in points (18 points for a 24-high
// slot: 24 pixels on the screen), or a size typed, or one a chosen face
// takes over, in pixels. ImageMagick's drawing of 中 at 18 points has the
// rows of the file's 中. Before, Enter in the size box made the font again
// at 18 pixels: the file held glyphs of 16 rows under a note naming 78
// characters cut at the cell's top or bottom.
TEST_F(FontBuilders, ModuleSlotBuilderBuildsWhatItsNoteSays)
{
    const QString songti = QStringLiteral("宋体");
    const struct {
        int w, h, mode;
        const char* face;   // chosen from the face list; null: the first face
        const char* file;   // a test face given to the maker; null: none
        int typedSize;      // typed into the size box; 0: the first size
    } rows[] = {
        {24, 24, CDlgFontMaker::kModeGb2312, nullptr, nullptr, 0},
        {16, 16, CDlgFontMaker::kModeGb2312, nullptr, nullptr, 0},
        {24, 24, CDlgFontMaker::kModeGb2312, nullptr, nullptr, 24},
        {12, 24, CDlgFontMaker::kModeAscii, nullptr, nullptr, 0},
        {24, 24, CDlgFontMaker::kModeGb2312, "WenQuanYi Zen Hei", nullptr, 0},
        {12, 24, CDlgFontMaker::kModeAscii, "DejaVu Sans", nullptr, 0},
        {24, 24, CDlgFontMaker::kModeGb2312, nullptr, "PlacementInk.ttf", 0},
        {24, 24, CDlgFontMaker::kModeGb2312, nullptr, "PlacementTall.ttf", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " " << (r.face ? r.face : r.file ? r.file : "first face")
                                        << " size " << r.typedSize);
        auto d = maker(r.w, r.h, r.mode);
        if (r.face) {
            if (d->FaceList()->findText(QLatin1String(r.face)) < 0)
                GTEST_SKIP() << r.face << " is not installed (scripts/setup-deps.sh installs it)";
            selectFace(d->FaceList(), QLatin1String(r.face));
        }
        QString fontFile;
        int faceIndex = 0;
        if (r.file) {
            fontFile = testsupport::sourcePath(QStringLiteral("tests/fonts/data/") + QLatin1String(r.file));
            fw::gfx::LogicalFont lf = d->Maker().LogFont();
            ASSERT_TRUE(d->Maker().SetLogFontFromFile(fontFile, 0, &lf));
        } else {
            fontFile = fw::gfx::FindFontFile(d->Maker().LogFont().face, 400, false, &faceIndex);
        }
        if (r.typedSize)
            d->SizeSpin()->setValue(r.typedSize);
        // What the face is drawn at: the first size in points, else pixels.
        const bool points = !r.face && !r.typedSize;
        const int size = d->SizeSpin()->value();
        fw::gfx::LogicalFont drawn = d->Maker().LogFont();
        drawn.height = points ? fw::gfx::PointSizeToHeight(size) : size;
        fw::gfx::GlyphFace face;
        ASSERT_TRUE(face.CreateFromFile(fontFile, faceIndex, drawn));

        d->show();
        d->RefreshPreview();
        auto* note = d->findChild<QLabel*>(QStringLiteral("FitNote"));
        ASSERT_NE(note, nullptr);
        const QStringList read = note->isHidden() ? QStringList() : note->text().split(u'\n');
        dialogs.lines.clear();
        dialogs.boxes.clear();
        d->SizeSpin()->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d->SizeSpin(), &press);
        ASSERT_TRUE(d->IsRunning() || d->result() == QDialog::Accepted) << "Enter builds";
        d->WaitForResult();
        ASSERT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(dialogs.lines, read) << "the run says what the note said";

        const QByteArray file = readFile(project() + d->GetResultName() + ".bin");
        const int pitch = (r.w + 7) / 8, slotBytes = pitch * r.h;
        const std::vector<uint16_t> codes = r.mode == CDlgFontMaker::kModeAscii
                                                ? [] { std::vector<uint16_t> c(128); std::iota(c.begin(), c.end(), uint16_t(0)); return c; }()
                                                : MultiByteCodes(kEncodingGb2312);
        ASSERT_EQ(file.size(), qsizetype(codes.size()) * slotBytes);
        int lost = 0, cjkRows = -1;
        std::vector<uint8_t> bits(CFontMaker::kBufferSize);
        for (size_t i = 0; i < codes.size(); ++i) {
            const uint16_t u = d->Maker().MapToUnicode(codes[i]);
            if (u == 0 || (r.mode == CDlgFontMaker::kModeAscii && !CFontMaker::IsDrawableCode(u)))
                continue;
            fw::gfx::GlyphMetrics gm;
            const long n = face.GetGlyphBitmap(u, fw::gfx::FixedMatrix{}, &gm, bits.data(), bits.size());
            if (n <= 0)
                continue;
            const auto* slot = reinterpret_cast<const uint8_t*>(file.constData()) + i * size_t(slotBytes);
            const int inFile = inkRowCount(slot, r.h, pitch);
            lost += inFile < inkRowCount(bits.data(), gm.blackBoxY, ((gm.blackBoxX + 31) >> 5) * 4);
            if (u == 0x4E2D)
                cjkRows = inFile;
        }
        EXPECT_EQ(lost, charactersSaidToLoseRows(read)) << read.join(u'\n').toStdString();
        if (points && !r.file && cjkRows > 0 && testsupport::haveProgram("convert")) {
            const int magick = imageMagickRows(fontFile, size, QStringLiteral("中"));
            ASSERT_GT(magick, 0);
            EXPECT_LE(std::abs(cjkRows - magick), 2) << "中 holds " << cjkRows << " rows, ImageMagick draws " << magick;
        }
    }
}

// How many characters of GB2312 a face file's character map lacks, and
// how many GB2312 has, by fontTools and Python's code page 936; {-1, -1}
// where they cannot say.
std::pair<int, int> gb2312CharactersLacking(const QString& fontFile)
{
    if (!testsupport::haveProgram("/usr/bin/python3"))
        return {-1, -1};
    const char* script = "import sys\n"
                         "from fontTools.ttLib import TTFont\n"
                         "cmap = TTFont(sys.argv[1], fontNumber=0).getBestCmap()\n"
                         "chars = set()\n"
                         "for a in range(0xA1, 0xF8):\n"
                         "    for b in range(0xA1, 0xFF):\n"
                         "        try:\n"
                         "            chars.add(bytes([a, b]).decode('gbk'))\n"
                         "        except UnicodeDecodeError:\n"
                         "            pass\n"
                         "print(sum(1 for c in chars if ord(c) not in cmap), len(chars))\n";
    const auto r = testsupport::run(QStringLiteral("/usr/bin/python3"), {"-c", QString::fromLatin1(script), fontFile});
    const QStringList n = QString::fromLatin1(r.out).split(u' ', Qt::SkipEmptyParts);
    if (r.exitCode != 0 || n.size() != 2)
        return {-1, -1};
    return {n[0].trimmed().toInt(), n[1].trimmed().toInt()};
}

// A Latin face chosen for a 24 x 24 GB2312 slot: before the build the note
// under the preview says how many of the slot's characters the face does
// not hold, naming some, and the build says it once; the user may still
// build. In English and in Chinese. The count is fontTools' count of the
// GB2312 characters the face's character map lacks. A face that holds
// them all says nothing of it. Before, such a build said only "Build font
// succeed!".
TEST_F(FontBuilders, ModuleSlotBuilderSaysWhatCharactersTheFaceLacks)
{
    const QString latin = QStringLiteral("DejaVu Sans");
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "Chinese" : "English");
        theApp.m_Multilingual.SetLanguage(language);
        auto d = maker(24, 24, CDlgFontMaker::kModeGb2312);
        if (d->FaceList()->findText(latin) < 0)
            GTEST_SKIP() << "DejaVu Sans is not installed (scripts/setup-deps.sh installs it)";
        selectFace(d->FaceList(), latin);
        const QString file = fw::gfx::FindFontFile(latin, 400, false, nullptr);
        const auto [lacking, characters] = gb2312CharactersLacking(file);
        d->show();
        d->RefreshPreview();
        auto* note = d->findChild<QLabel*>(QStringLiteral("FitNote"));
        ASSERT_NE(note, nullptr);
        ASSERT_FALSE(note->isHidden());
        const QString said = language ? QStringLiteral("不含GB2312字体") : QStringLiteral(" does not hold ");
        const QStringList lines = note->text().split(u'\n').filter(said);
        ASSERT_EQ(lines.size(), 1) << note->text().toStdString();
        const QRegularExpression counts(language ? QStringLiteral("字体(\\d+)个字符中的(\\d+)个\\(([^)]*)\\)")
                                                 : QStringLiteral("does not hold (\\d+) of the (\\d+) characters of the "
                                                                  "GB2312 font \\(([^)]*)\\)"));
        const QRegularExpressionMatch m = counts.match(lines[0]);
        ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
        const int missing = m.captured(language ? 2 : 1).toInt(), total = m.captured(language ? 1 : 2).toInt();
        if (lacking >= 0) {
            EXPECT_EQ(missing, lacking) << lines[0].toStdString();
            EXPECT_EQ(total, characters) << lines[0].toStdString();
        }
        EXPECT_GT(missing, 7000);
        // Some of them, in the order of the font's codes: row A1 begins
        // with the ideographic space (named by its number) and "、".
        const QStringList named = m.captured(3).split(u' ');
        ASSERT_EQ(named.size(), 9) << lines[0].toStdString();
        EXPECT_EQ(named.last(), QStringLiteral("…"));
        EXPECT_EQ(named[0], QStringLiteral("U+3000"));
        EXPECT_EQ(named[1], QStringLiteral("、"));
        fw::gfx::GlyphFace latinFace;
        ASSERT_TRUE(latinFace.CreateFromFile(file, 0, {}));
        for (qsizetype i = 0; i + 1 < named.size(); ++i) {
            const uint32_t c = named[i].startsWith(QStringLiteral("U+")) ? named[i].mid(2).toUInt(nullptr, 16)
                                                                         : named[i].at(0).unicode();
            EXPECT_FALSE(latinFace.HasCharacter(c)) << named[i].toStdString();
        }
        EXPECT_TRUE(lines[0].contains(u'"' + latin + u'"'));

        dialogs.lines.clear();
        dialogs.boxes.clear();
        EXPECT_TRUE(d->GenerateButton()->isEnabled()) << "the user may still build";
        d->GenerateButton()->click();
        d->WaitForResult();
        ASSERT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(dialogs.lines.filter(said), lines) << "said once with the build";
        EXPECT_EQ(dialogs.boxes.size(), 1);
    }
    theApp.m_Multilingual.SetLanguage(0);

    // The stand-in for "宋体" holds every character of GB2312.
    auto d = maker(24, 24, CDlgFontMaker::kModeGb2312);
    fw::gfx::GlyphFace probe;
    fw::gfx::LogicalFont lf = d->Maker().LogFont();
    if (probe.Create(lf) && probe.HasCharacter(0x4E2D)) {
        d->RefreshPreview();
        EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("FitNote"))->text().contains(QStringLiteral("does not hold")));
    }
}

// A stopped run and a failed run leave the slot's earlier file in both
// folders as it was, and the dialog open with its inputs back.
TEST_F(FontBuilders, ModuleSlotBuilderStoppedOrFailedLeavesTheEarlierFile)
{
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed" : "stopped");
        auto d = maker(16, 16, 3);
        const QString name = QStringLiteral("16_GBK_") + d->FaceList()->currentText() + " (16x16).bin";
        ASSERT_TRUE(writeFile(user() + name, "earlier"));
        if (fail) {
            QFile::remove(project() + name);
            ASSERT_TRUE(QDir().mkpath(project() + name)); // cannot be replaced
        } else {
            ASSERT_TRUE(writeFile(project() + name, "earlier"));
        }
        dialogs.boxes.clear();
        d->OnGenerate();
        ASSERT_TRUE(d->IsRunning());
        EXPECT_TRUE(d->CancelButton()->isEnabled());
        if (!fail)
            d->CancelButton()->click();
        d->WaitForResult();
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_TRUE(d->GetResultName().isEmpty());
        EXPECT_EQ(d->GetResultKind(), 0);
        EXPECT_EQ(readFile(user() + name), QByteArray("earlier"));
        if (!fail) {
            EXPECT_EQ(readFile(project() + name), QByteArray("earlier"));
        }
        EXPECT_EQ(dialogs.boxes, fail ? QStringList("Build font failed!") : QStringList());
        EXPECT_TRUE(d->GenerateButton()->isEnabled());
        EXPECT_TRUE(d->FaceList()->isEnabled());
        EXPECT_EQ(filesIn(user()), QStringList(name));
        QDir(project() + name).removeRecursively();
        QFile::remove(project() + name);
    }
}

// The user's font folder that cannot be made (its folder this user cannot
// write, a read-only file system): the build fails with the folder and the
// system's reason, and writes nothing.
TEST_F(FontBuilders, ModuleSlotBuilderWhoseUserFontFolderCannotBeMadeSaysWhy)
{
    const struct {
        const char* what;
        bool readOnlyFileSystem;
        const char* reason;
    } rows[] = {
        {"a folder this user cannot write", false, "Permission denied"},
        {"a read-only file system", true, "Read-only file system"},
    };
    const QString above = dir.path() + "user/";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(user()).removeRecursively();
        std::unique_ptr<testsupport::ScratchTmpfs> disk;
        std::unique_ptr<testsupport::Unprivileged> rights;
        if (row.readOnlyFileSystem) {
            disk = std::make_unique<testsupport::ScratchTmpfs>(above, "64k");
            if (!disk->mounted())
                GTEST_SKIP() << disk->why;
            ASSERT_TRUE(disk->setReadOnly(true));
        } else {
            QFile::setPermissions(above, QFileDevice::Permissions(0x5555));
            rights = std::make_unique<testsupport::Unprivileged>(dir.path());
            if (!testsupport::Unprivileged::BitsBind())
                GTEST_SKIP() << "permission bits do not bind for this user";
        }
        dialogs.boxes.clear();
        dialogs.lines.clear();
        auto d = maker(8, 16, 1);
        d->OnGenerate();
        d->WaitForResult();
        rights.reset();
        QFile::setPermissions(above, QFileDevice::Permissions(0x7777));
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(dialogs.boxes, QStringList("Build font failed!"));
        const QString lines = dialogs.lines.join('\n');
        EXPECT_TRUE(lines.contains(above)) << lines.toStdString();
        EXPECT_TRUE(lines.contains(row.reason)) << lines.toStdString();
        EXPECT_EQ(filesIn(project()), QStringList()) << "nothing written";
    }
}

// ---- Build Font for a user font slot ----

TEST_F(FontBuilders, UserSlotBuilderOpensWithTheListsAndDefaults)
{
    struct Row {
        int autoWidth, dbcsWidth;
    };
    for (const Row r : {Row{1, 1}, Row{0, 0}}) {
        SCOPED_TRACE(r.autoWidth);
        auto d = make2(160, r.autoWidth, r.dbcsWidth);
        EXPECT_EQ(d->windowTitle(), "Build Font");
        EXPECT_EQ(d->WidthSpin()->value(), 16);
        EXPECT_EQ(d->HeightSpin()->value(), 32);
        EXPECT_EQ(d->WidthSpin()->minimum(), 4);
        EXPECT_EQ(d->HeightSpin()->minimum(), 8);
        EXPECT_EQ(d->BaselineSpin()->value(), 28);
        EXPECT_TRUE(d->BaselineBox()->isChecked());
        EXPECT_TRUE(d->CountryBox()->isChecked());
        EXPECT_FALSE(d->CodePageBox()->isChecked());
        EXPECT_FALSE(d->DbcsBox()->isChecked());
        EXPECT_EQ(d->DbcsBox()->text(), QStringLiteral("DBCS (GB2312、GBK、BIG5、EUC_KR、SJIS)"));
        EXPECT_EQ(d->ExtBox()->isEnabled(), r.autoWidth == 1);
        EXPECT_EQ(d->ExtBox()->text(), "additional font data");
        EXPECT_EQ(d->BaselineBox()->text(), "base line:");
        EXPECT_EQ(d->DbcsWidthBox()->text(), "DBCS width:");
        EXPECT_EQ(comboTexts(d->CountryList()).size(), 11);
        EXPECT_EQ(d->CountryList()->currentText(), "USA");
        EXPECT_EQ(d->CodePageList()->count(), 18); // 858 is not offered here
        EXPECT_LT(d->CodePageList()->findData(858), 0);
        EXPECT_EQ(listTexts(d->DbcsList()),
                  QStringList({"936 GB2312 (Simplified Chinese)", "936 GBK (Simplified Chinese)",
                               "950 Big5 (Traditional Chinese)", "949 EUC-KR (Korea)", "932 Shift-JIS (Japanese)"}));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(d->DbcsList()->item(i)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(d->DbcsList()->isEnabled());
        EXPECT_EQ(listTexts(d->SingleCodeList()), hexRange({{0, 0x7F}}));
        EXPECT_EQ(d->SingleCodeList()->currentItem()->text(), "41");
        EXPECT_EQ(listTexts(d->FirstByteList()), hexRange({{0xA1, 0xF7}}));
        EXPECT_EQ(d->FirstByteList()->currentItem()->text(), "CE");
        EXPECT_EQ(d->SecondByteList()->currentItem()->text(), "A2");
        for (int f : {0, 1}) {
            EXPECT_EQ(d->Font(f).size->value(), 32);
            EXPECT_FALSE(d->Font(f).yShift->isEnabled()); // the baseline sets it
        }
        EXPECT_EQ(d->SinglePreview()->size(), QSize(16, 32));
        EXPECT_EQ(d->DbcsPreview()->size(), QSize(32, 32));
        EXPECT_EQ(d->SingleSizeLabel()->text(), "Size: 16 x 32");
        EXPECT_EQ(d->DbcsSizeLabel()->text(), "Size: 32 x 32");
        // Faces: "宋体" when installed, else the face that stands in, named.
        if (d->Font(0).face->findText(QStringLiteral("宋体")) < 0) {
            EXPECT_TRUE(d->FallbackNote().contains(QStringLiteral("宋体"))) << d->FallbackNote().toStdString();
            EXPECT_TRUE(d->FallbackNote().contains(d->Font(0).face->currentText()));
        }
        // The country file cannot be left out.
        d->CountryBox()->click();
        EXPECT_TRUE(d->CountryBox()->isChecked());
    }
}

// Under each preview of the user-slot builder, a note names what its font
// does to fit the cell: with the faces that stand in for "宋体", the
// single-byte font's 'M' is wider than 16 pixels and is narrowed; with the
// common baseline off and a size taller than the cell, the characters
// that lose rows are named too. The DBCS font's ideographs fit its cell:
// no note.
TEST_F(FontBuilders, UserSlotBuilderNotesUnderEachPreviewWhatDoesNotFit)
{
    auto d = make2();
    d->DbcsBox()->click();
    auto* single = d->findChild<QLabel*>(QStringLiteral("FitNote1"));
    auto* dbcs = d->findChild<QLabel*>(QStringLiteral("FitNote3"));
    ASSERT_NE(single, nullptr);
    ASSERT_NE(dbcs, nullptr);
    d->SingleCodeList()->setCurrentRow('M');
    d->RefreshPreviews();
    EXPECT_FALSE(single->isHidden());
    EXPECT_TRUE(single->text().contains(QStringLiteral("narrowed"))) << single->text().toStdString();
    EXPECT_TRUE(single->text().contains(QStringLiteral(" M "))) << single->text().toStdString();
    EXPECT_FALSE(single->text().contains(QStringLiteral("lose rows"))) << "the baseline places the glyphs";
    EXPECT_TRUE(dbcs->isHidden()) << dbcs->text().toStdString();
    d->BaselineBox()->click();
    d->Font(0).size->setValue(44);
    d->RefreshPreviews();
    EXPECT_TRUE(single->text().contains(QStringLiteral("lose rows"))) << single->text().toStdString();
}

TEST_F(FontBuilders, UserSlotBuilderRedrawsEachPreviewOnItsOptions)
{
    auto d = make2();
    d->DbcsBox()->click();
    ASSERT_TRUE(d->DbcsList()->isEnabled());
    d->RefreshPreviews();
    struct Row {
        const char* option;
        std::function<void(CDlgFontMake2&)> change;
        int font; // the preview that changes
    };
    const Row rows[] = {
        {"font 1 bold", [](CDlgFontMake2& x) { x.Font(0).bold->click(); }, 0},
        {"font 3 bold", [](CDlgFontMake2& x) { x.Font(1).bold->click(); }, 1},
        {"font 1 size", [](CDlgFontMake2& x) { x.Font(0).size->setValue(20); }, 0},
        {"font 3 x scale", [](CDlgFontMake2& x) { x.Font(1).xScale->setValue(4); }, 1},
        {"font 1 reverse", [](CDlgFontMake2& x) { x.Font(0).reverse->click(); }, 0},
        {"font 3 centred", [](CDlgFontMake2& x) { x.Font(1).centered->click(); }, 1},
        {"country", [](CDlgFontMake2& x) {
             x.SingleCodeList()->setCurrentRow(0x40);
             x.CountryList()->setCurrentIndex(1);
             emit x.CountryList()->activated(1);
         }, 0},
        {"DBCS row", [](CDlgFontMake2& x) { x.DbcsList()->setCurrentRow(1); }, 1},
        {"baseline", [](CDlgFontMake2& x) { x.BaselineSpin()->setValue(20); }, 0},
        {"width", [](CDlgFontMake2& x) { x.WidthSpin()->setValue(12); }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.option);
        CFontPreview* p = r.font == 0 ? d->SinglePreview() : d->DbcsPreview();
        const int draws = p->DrawCount();
        const QImage before = p->Picture();
        r.change(*d);
        EXPECT_GT(p->DrawCount(), draws);
        EXPECT_NE(p->Picture(), before);
    }
    // The DBCS row's codes: GBK.
    EXPECT_EQ(d->FirstByteList()->currentItem()->text(), "AE");
    EXPECT_EQ(d->SecondByteList()->currentItem()->text(), "41");
    // The baseline row is marked in red.
    EXPECT_EQ(d->SinglePreview()->Picture().pixel(0, 20), qRgb(255, 0, 0));
    EXPECT_EQ(d->SinglePreview()->size(), QSize(12, 32));
    EXPECT_EQ(d->DbcsPreview()->size(), QSize(24, 32));
    // Default of font 1: size 23, options cleared.
    d->Font(0).reset->click();
    EXPECT_EQ(d->Font(0).size->value(), 23);
    EXPECT_FALSE(d->Font(0).bold->isChecked());
    EXPECT_FALSE(d->Font(0).reverse->isChecked());
}

// Ascents 26 and 28 give the baseline 28 and the Y shifts 2 and 0; a
// baseline typed above 128 becomes 128 and moves both shifts by as much.
TEST_F(FontBuilders, UserSlotBuilderBaselineExample)
{
    auto d = make2();
    d->DbcsBox()->click();
    d->BaselineBox()->click(); // off
    ASSERT_FALSE(d->BaselineBox()->isChecked());
    // Sizes of the Latin face whose ascents are 26 and 28.
    const auto sizeForAscent = [&](int font, int ascent) {
        selectFace(d->Font(font).face, kLatinFace);
        for (int size = 4; size <= 64; ++size) {
            d->Font(font).size->setValue(size);
            if (d->Job().m_singleByteMaker.GetAscent() >= 0 &&
                (font == 0 ? d->Job().m_singleByteMaker : d->Job().m_dbcsMaker).GetAscent() == ascent)
                return size;
        }
        return -1;
    };
    ASSERT_GT(sizeForAscent(0, 26), 0);
    ASSERT_GT(sizeForAscent(1, 28), 0);
    d->BaselineBox()->click(); // on
    EXPECT_EQ(d->BaselineSpin()->value(), 28);
    EXPECT_EQ(d->Font(0).yShift->value(), 2);
    EXPECT_EQ(d->Font(1).yShift->value(), 0);
    EXPECT_EQ(d->Job().m_singleByteMaker.m_nYOffset, 2);
    EXPECT_EQ(d->Job().m_dbcsMaker.m_nYOffset, 0);
    EXPECT_FALSE(d->Font(0).yShift->isEnabled());

    // 200 typed: 128, both shifts moved by 128 - 28.
    d->BaselineSpin()->setRange(-1000, 1000); // as a typed edit could hold
    d->BaselineSpin()->setValue(200);
    EXPECT_EQ(d->BaselineSpin()->value(), 128);
    EXPECT_EQ(d->Font(0).yShift->value(), 2 + 100);
    EXPECT_EQ(d->Font(1).yShift->value(), 0 + 100);
}

TEST_F(FontBuilders, UserSlotBuilderWritesTheFilesAndComesBackWithItsSettings)
{
    struct Row {
        const char* what;
        bool codePage, ext, gb2312, gbk;
        QStringList files; // besides 160.ini
        QList<qsizetype> sizes;
        int total;
        uint16_t kind;
    };
    const Row rows[] = {
        {"country", false, false, false, false, {"160A_8x16.bin"}, {22528}, 1408, 1536},
        {"country, code page, EXT", true, true, false, false, {"160A_8x16.bin", "160B_8x16.bin", "160EXT.bin"},
         {22528, 36864, 44810}, 1408 + 2304 + 44810, 1536},
        {"country, EXT", false, true, false, false, {"160A_8x16.bin", "160EXT.bin"}, {22528, 44810},
         1408 + 17162, 1536},
        {"country, GB2312, GBK", false, false, true, true, {"160A_8x16.bin", "160C_16x16.bin", "160D_16x16.bin"},
         {22528, 261696, 766080}, 33526, 1538},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const QString& f : filesIn(project()))
            QFile::remove(project() + f);
        auto d = make2();
        d->WidthSpin()->setValue(8);
        d->HeightSpin()->setValue(16);
        selectFace(d->Font(0).face, kLatinFace);
        d->Font(0).size->setValue(15);
        d->Font(0).bold->click();
        d->CountryList()->setCurrentIndex(2);
        emit d->CountryList()->activated(2);
        if (r.codePage)
            d->CodePageBox()->click();
        if (r.ext)
            d->ExtBox()->click();
        if (r.gb2312 || r.gbk) {
            d->DbcsBox()->click();
            d->DbcsList()->item(0)->setCheckState(r.gb2312 ? Qt::Checked : Qt::Unchecked);
            d->DbcsList()->item(1)->setCheckState(r.gbk ? Qt::Checked : Qt::Unchecked);
            d->DbcsList()->setCurrentRow(1);
        }
        const QString face1 = d->Font(0).face->currentText();
        const QString face3 = d->Font(1).face->currentText();
        dialogs.boxes.clear();
        d->GenerateButton()->click();
        EXPECT_EQ(d->Progress()->maximum(), r.total);
        EXPECT_TRUE(d->Progress()->isVisible() || !d->isVisible());
        // The run works from what Generate read: changing an input now
        // changes neither the files nor the settings kept.
        d->Font(0).size->setValue(40);
        d->WaitForResult();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(dialogs.boxes, QStringList("Build font succeed!"));
        EXPECT_EQ(d->GetFontKind(), r.kind);
        EXPECT_EQ(d->GetResultName(), r.kind == 1538 ? "8x16_" + face1 + "_" + face3 + "_160" : "8x16_" + face1 + "_160");
        QStringList expected = r.files;
        expected << "160.ini";
        expected.sort();
        EXPECT_EQ(filesIn(project()), expected);
        for (int i = 0; i < r.files.size(); ++i)
            EXPECT_EQ(QFileInfo(project() + r.files[i]).size(), r.sizes[i]) << r.files[i].toStdString();
        CFontSettings kept;
        ASSERT_TRUE(ReadFontSettingsFile(project() + "160.ini", &kept));
        EXPECT_EQ(kept.font1.size, 15);
        EXPECT_EQ(kept.font1.name, face1);

        // Opened again: the same options.
        auto again = make2();
        EXPECT_EQ(again->WidthSpin()->value(), 8);
        EXPECT_EQ(again->HeightSpin()->value(), 16);
        EXPECT_EQ(again->Font(0).face->currentText(), face1);
        EXPECT_EQ(again->Font(0).size->value(), 15);
        EXPECT_TRUE(again->Font(0).bold->isChecked());
        EXPECT_EQ(again->CountryList()->currentIndex(), 2);
        EXPECT_EQ(again->CodePageBox()->isChecked(), r.codePage);
        EXPECT_EQ(again->ExtBox()->isChecked(), r.ext);
        EXPECT_EQ(again->DbcsBox()->isChecked(), r.gb2312 || r.gbk);
        EXPECT_EQ(again->DbcsList()->item(0)->checkState() == Qt::Checked, r.gb2312);
        EXPECT_EQ(again->DbcsList()->item(1)->checkState() == Qt::Checked, r.gbk);
        EXPECT_EQ(again->m_settings, kept);
    }
}

// A project from a system whose names ignore case holds a font's earlier
// files in upper case: the user-slot builder opens with the settings of
// "160.INI", and each builder's run writes over the files found, never a
// second file beside one.
TEST_F(FontBuilders, BuildersTakeTheEarlierFilesInAnotherCase)
{
    CFontSettings earlier;
    earlier.width = 8;
    earlier.height = 16;
    earlier.font1.name = kLatinFace;
    earlier.font1.size = 13;
    ASSERT_TRUE(WriteFontSettingsFile(project() + "160.INI", earlier));
    ASSERT_TRUE(writeFile(project() + "160A_8X16.BIN", "earlier"));
    auto d = make2();
    EXPECT_EQ(d->Font(0).size->value(), 13) << "the settings of the file found";
    d->GenerateButton()->click();
    d->WaitForResult();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(filesIn(project()), (QStringList{"160.INI", "160A_8X16.BIN"}));
    EXPECT_EQ(QFileInfo(project() + "160A_8X16.BIN").size(), 22528);

    for (const QString& f : filesIn(project()))
        QFile::remove(project() + f);
    const QString earlierModule = "16_ASCII_USA_CP437 (8X16).BIN";
    ASSERT_TRUE(writeFile(project() + earlierModule, "earlier"));
    auto m = maker(8, 16, 1);
    m->GenerateButton()->click();
    m->WaitForResult();
    EXPECT_EQ(m->result(), QDialog::Accepted);
    ASSERT_EQ(m->GetResultName(), "16_ASCII_USA_CP437 (8x16)");
    EXPECT_EQ(filesIn(project()), QStringList{earlierModule});
    EXPECT_EQ(QFileInfo(project() + earlierModule).size(), 128 * 16);
    EXPECT_EQ(readFile(user() + "16_ASCII_USA_CP437 (8x16).bin"), readFile(project() + earlierModule));
}

// A stopped run and a failed run keep the slot's earlier files and
// settings; the dialog stays open with its inputs back.
TEST_F(FontBuilders, UserSlotBuilderStoppedOrFailedKeepsTheEarlierFiles)
{
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed" : "stopped");
        for (const QString& f : filesIn(project()))
            QFile::remove(project() + f);
        QDir(project() + "160D_16x16.bin").removeRecursively();
        ASSERT_TRUE(writeFile(project() + "160A_8x16.bin", "earlier A"));
        ASSERT_TRUE(writeFile(project() + "160.ini", "[FONTEXT PROPERTY]\r\nWIDTH=8\r\nHEIGHT=16\r\n"));
        if (fail) {
            ASSERT_TRUE(QDir().mkpath(project() + "160D_16x16.bin"));
        }
        auto d = make2();
        EXPECT_EQ(d->WidthSpin()->value(), 8);
        d->DbcsBox()->click();
        d->DbcsList()->item(1)->setCheckState(Qt::Checked);
        dialogs.boxes.clear();
        d->OnGenerate();
        ASSERT_TRUE(d->IsRunning());
        EXPECT_TRUE(d->CancelButton()->isEnabled());
        EXPECT_FALSE(d->Font(0).face->isEnabled());
        if (!fail)
            d->CancelButton()->click();
        d->WaitForResult();
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(dialogs.boxes, fail ? QStringList("Build font failed!") : QStringList());
        EXPECT_EQ(readFile(project() + "160A_8x16.bin"), QByteArray("earlier A"));
        EXPECT_EQ(readFile(project() + "160.ini"), QByteArray("[FONTEXT PROPERTY]\r\nWIDTH=8\r\nHEIGHT=16\r\n"));
        EXPECT_EQ(filesIn(project()), QStringList({"160.ini", "160A_8x16.bin"}));
        EXPECT_TRUE(d->GenerateButton()->isEnabled());
        EXPECT_TRUE(d->Font(0).face->isEnabled());
        QDir(project() + "160D_16x16.bin").removeRecursively();
    }
}

// ---- The project's folder changed while a build runs ----

namespace {

// Run by the group's step hook once its files are staged: the change comes
// while the builder runs, before anything of it is in place.
std::function<void()> g_whileRunning;

void changeWhileRunning(const char* step)
{
    if (std::strcmp(step, "staged") == 0 && g_whileRunning) {
        g_whileRunning();
        g_whileRunning = {};
    }
}

// What the folder holds beside the staged files of the run itself, which
// it made before the change.
QStringList listingWithoutStaging(const QString& folder)
{
    QStringList listing = ChecksumListing(folder, false);
    listing.removeIf([](const QString& line) { return line.contains(QLatin1String(".velquin-")); });
    return listing;
}

} // namespace

// Both builders, the project's folder renamed, replaced by a copy of it or
// by a link to it while the run goes on: the run says that it failed and
// why, and writes nothing into what now stands at the old place.
TEST_F(FontBuilders, AProjectFolderMovedOrReplacedWhileABuildRunsGetsNothingAndNoSuccess)
{
    const QString folder = dir.path() + "project";
    const struct {
        const char* what;
        std::function<bool()> change;
    } changes[] = {
        {"renamed", [&] { return QDir().rename(folder, folder + "-moved"); }},
        {"replaced by a copy of it",
         [&] {
             return QDir().rename(folder, folder + "-old") &&
                    std::system(("cp -a '" + folder + "-old' '" + folder + "'").toLocal8Bit().constData()) == 0;
         }},
        {"replaced by a link to it",
         [&] { return QDir().rename(folder, folder + "-real") && QFile::link(folder + "-real", folder); }},
    };
    fw::SetFileGroupStepHook(&changeWhileRunning);
    for (const bool moduleSlot : {true, false}) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(moduleSlot ? "the module-slot builder" : "the user-slot builder") +
                         ", the project folder " + change.what);
            for (const QString& f : {folder, folder + "-moved", folder + "-old", folder + "-real"}) {
                QFile::remove(f);
                QDir(f).removeRecursively();
            }
            QDir(user()).removeRecursively();
            QDir().mkpath(user());
            QDir().mkpath(project());
            bool changed = false;
            QStringList before;
            g_whileRunning = [&] {
                changed = change.change();
                before = listingWithoutStaging(dir.path());
            };
            dialogs.boxes.clear();
            dialogs.lines.clear();
            if (moduleSlot) {
                auto d = maker(8, 16, 1);
                d->OnGenerate();
                d->WaitForResult();
                EXPECT_NE(d->result(), QDialog::Accepted);
            } else {
                auto d = make2();
                d->OnGenerate();
                d->WaitForResult();
                EXPECT_NE(d->result(), QDialog::Accepted);
            }
            g_whileRunning = {};
            ASSERT_TRUE(changed);
            EXPECT_EQ(dialogs.boxes, QStringList("Build font failed!"));
            EXPECT_TRUE(dialogs.lines.join('\n').contains(project() + " was moved, deleted or replaced"))
                << dialogs.lines.join('\n').toStdString();
            EXPECT_EQ(listingWithoutStaging(dir.path()), before) << "nothing written anywhere";
        }
    }
    fw::SetFileGroupStepHook(nullptr);
    QFile::remove(folder);
}

// ---- A generated glyph against FreeType ----

// 啊 (GB2312 B0A1) of a 16 x 16 GB2312 font and "A" of a 12 x 24 ASCII
// font, each beside the same character rendered by FreeType alone at the
// em size of the cell height (lfHeight > 0: height x unitsPerEm /
// (usWinAscent + usWinDescent)), placed with its black box's top at
// ascent - bitmap_top and its left edge at column 0. The pixels that
// differ are reported; the cell placement must be exact.
TEST_F(FontBuilders, GeneratedGlyphAgainstABareFreeTypeRendering)
{
    struct Row {
        int w, h, mode;
        const char* face;
        uint32_t character;
        qsizetype slot;
    };
    const Row rows[] = {
        {16, 16, 2, "Noto Sans CJK SC", 0x554A, 15 * 94}, // row B0 is the 16th, column A1 the first
        {12, 24, 1, "Liberation Sans", 'A', 0x41},
        {24, 24, 3, "Noto Serif CJK SC", 0x554A, (0xB0 - 0x81) * 190 + (0xA1 - 0x41)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.face);
        auto d = maker(r.w, r.h, r.mode);
        if (d->FaceList()->findText(QLatin1String(r.face)) < 0)
            continue;
        selectFace(d->FaceList(), QLatin1String(r.face));
        d->SizeSpin()->setValue(r.h); // a cell height in pixels
        d->OnGenerate();
        d->WaitForResult();
        ASSERT_EQ(d->result(), QDialog::Accepted);
        const QByteArray file = readFile(project() + d->GetResultName() + ".bin");
        const int pitch = (r.w + 7) / 8;
        const QByteArray ours = file.mid(r.slot * pitch * r.h, pitch * r.h);

        int index = 0;
        const QString path = fw::gfx::FindFontFile(QLatin1String(r.face), 400, false, &index);
        FT_Library lib = nullptr;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
        ASSERT_EQ(FT_New_Face(lib, path.toUtf8().constData(), index, &face), 0);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        ASSERT_NE(os2, nullptr);
        const double em = double(r.h) * face->units_per_EM / (os2->usWinAscent + os2->usWinDescent);
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
        const int ascent = int(std::lround(os2->usWinAscent * em / face->units_per_EM));
        ASSERT_EQ(FT_Load_Char(face, r.character, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO), 0);
        ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
        // A glyph wider than the cell is drawn narrowed to its width by an
        // x scale ('A' of Liberation Sans at 24 pixels is 14 wide).
        FT_Matrix narrow{0x10000, 0, 0, 0x10000};
        for (int attempt = 0; attempt < 8 && int(face->glyph->bitmap.width) > r.w; ++attempt) {
            narrow.xx = FT_Fixed(narrow.xx * r.w / int(face->glyph->bitmap.width));
            FT_Set_Transform(face, &narrow, nullptr);
            ASSERT_EQ(FT_Load_Char(face, r.character, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
        }
        const FT_Bitmap& bm = face->glyph->bitmap;
        EXPECT_LE(int(bm.width), r.w);
        const int top = std::max(0, ascent - face->glyph->bitmap_top);
        QByteArray reference(pitch * r.h, '\0');
        for (int y = 0; y < int(bm.rows) && top + y < r.h; ++y)
            for (int x = 0; x < int(bm.width) && x < r.w; ++x)
                if (bm.buffer[y * bm.pitch + x / 8] & (0x80 >> (x % 8)))
                    reference[(top + y) * pitch + x / 8] = char(reference[(top + y) * pitch + x / 8] | (0x80 >> (x % 8)));
        FT_Done_Face(face);
        FT_Done_FreeType(lib);

        const auto ink = [&](const QByteArray& cell, int x, int y) {
            return (uint8_t(cell[y * pitch + x / 8]) & (0x80 >> (x % 8))) != 0;
        };
        int differing = 0, inked = 0;
        QRect ourBox, refBox;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                differing += ink(ours, x, y) != ink(reference, x, y);
                inked += ink(reference, x, y);
                if (ink(ours, x, y))
                    ourBox |= QRect(x, y, 1, 1);
                if (ink(reference, x, y))
                    refBox |= QRect(x, y, 1, 1);
            }
        std::cout << "[ glyph    ] " << r.face << " U+" << std::hex << r.character << std::dec << " in " << r.w << "x"
                  << r.h << ": " << differing << " of " << r.w * r.h << " pixels differ from FreeType (" << inked
                  << " inked)\n";
        RecordProperty(std::string("differing_pixels_") + std::to_string(r.w) + "x" + std::to_string(r.h), differing);
        EXPECT_GT(inked, 0);
        EXPECT_EQ(ourBox, refBox) << "cell placement";
        EXPECT_LE(differing, r.w * r.h / 50);
    }
}

} // namespace

// The module-slot builder's two copies (per-user and project) are one
// group: a run killed at any instant, at every sync and rename and at 40
// random instants inside it, leaves both earlier files or both new ones
// once either folder has been used again, and nothing staged in either.
void FontBuilders::expectEveryModuleSlotKillWhole(const QString& userFolder, const QString& projectFolder,
                                                  const char* what)
{
    auto d = maker(8, 16, 1);
    d->m_strUserFontFolder = userFolder;
    d->m_strProjectFontFolder = projectFolder;
    const QString name = QStringLiteral("16_ASCII_USA_CP437 (8x16).bin");
    const auto prepare = [&] {
        QDir(userFolder).removeRecursively();
        QDir(projectFolder).removeRecursively();
        QDir().mkpath(userFolder);
        QDir().mkpath(projectFolder);
        writeFile(userFolder + name, "earlier");
        writeFile(projectFolder + name, "earlier");
    };
    // The builder's work on the files: the worker's run, up to its end
    // (what the dialog does after it touches no file).
    const auto run = [&] {
        d->OnGenerate();
        while (d->IsRunning())
            QThread::usleep(100);
    };
    int uses = 0;
    const auto verify = [&](bool* staging) {
        // Either folder may be the first used again.
        const bool userFirst = uses++ % 2;
        const fw::FileGroupScope scope = FontFolderGroupScope(projectFolder, userFolder);
        EXPECT_TRUE(fw::SweepAbandonedEntries(userFirst ? userFolder : projectFolder, scope));
        const QByteArray user = readFile(userFolder + name);
        const QByteArray project = readFile(projectFolder + name);
        EXPECT_TRUE(fw::SweepAbandonedEntries(userFirst ? projectFolder : userFolder, scope));
        *staging = !filesIn(userFolder).filter(QLatin1String(".velquin-")).isEmpty() ||
                   !filesIn(projectFolder).filter(QLatin1String(".velquin-")).isEmpty();
        const bool same = user == readFile(userFolder + name) && project == readFile(projectFolder + name);
        return same && user == project && (user == "earlier" || user.size() == 128 * 16);
    };
    const testsupport::KillTally t = testsupport::KillEverywhere(prepare, run, verify, 40, 376);
    testsupport::ExpectEveryKillWhole(t, 6, what);
}

TEST_F(FontBuilders, AKilledModuleSlotRunLeavesBothCopiesOldOrBothNew)
{
    testsupport::KillFolder shm;
    expectEveryModuleSlotKillWhole(shm.path() + "user/", shm.path() + "project/", "slot builder kills");
}

// A project on a disk that keeps no permissions (a stick): a journal there
// may act only on that disk, so the run's journal is kept in the user's own
// font folder, and a run killed anywhere is finished or undone in both.
TEST_F(FontBuilders, AKilledModuleSlotRunOfAProjectOnAStickLeavesBothCopiesOldOrBothNew)
{
    testsupport::FixedModesDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no disk that keeps no permissions: " << disk.why;
    testsupport::KillFolder shm;
    expectEveryModuleSlotKillWhole(shm.path() + "user/", disk.folder + "project/", "slot builder kills on a stick");
}

} // namespace font_builders_test
