// The icon rows the icon kinds share: the reading of typed numbers and the
// icon names they give, the transparency mark written by the flattening of
// a picture and read back by the image-mark check, the browse button's
// file mapped to the project's picture, and a pick in the icon chooser
// committed as a change.
#include "IconSetTesting.h"

#include "dialogs/CIconLibPropertyDlg.h"
#include "fw/ui/DialogHook.h"
#include "project/BitmapKeyMark.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/IconCells.h"

#include "../resources/BitmapFixtures.h"

#include <QFile>

namespace icon_cells_test {

using settest::Texts;

namespace {

class IconCells : public settest::IconSetTest {
protected:
    void TearDown() override
    {
        fw::SetDialogHook({});
        settest::IconSetTest::TearDown();
    }
};

} // namespace

TEST(ParseDecimalText, DigitsAloneAndOnlyWhatThirtyTwoBitsHold)
{
    const std::pair<const char*, int> cases[] = {
        {"", -1},           {"0", 0},
        {"12", 12},         {"0012", 12},
        {"-1", -1},         {"+1", -1},
        {" 1", -1},         {"1 ", -1},
        {"1a", -1},         {"2147483647", 2147483647},
        {"2147483648", -1}, {"99999999999999999999999", -1},
        {"\xEF\xBC\x91", -1}, // a full-width digit one
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseDecimalText(QString::fromUtf8(text)), value) << text;
}

TEST_F(IconCells, ATypedNumberNamesTheIconOfTheLibraryOrIsRefused)
{
    struct Case {
        const char* library;
        const char* typed;
        const char* stored; // null: refused
    };
    const Case cases[] = {
        {"ICO000", "12", "DI0012"},   {"ICO003", "12", "LDI0012"},  {"None", "12", "12"},
        {"ICO000", "0", "DI0000"},    {"ICO002", "9999", "LDI9999"}, {"ICO000", "10000", nullptr},
        {"ICO003", "12345", nullptr}, {"ICO000", "99999999999999999999", nullptr},
        {"ICO000", "1 2", "1 2"},     {"ICO000", "-5", "-5"},        {"ICO000", "DI0007 ", "DI0007"},
        {"ICO000", "", "None"},       {"ICO000", "\xE6\x97\xA0", "None"}, {"ICO000", "None", "None"},
    };
    for (const Case& c : cases) {
        lines.clear();
        QString stored = QStringLiteral("old");
        const bool ok = ChosenIconName(QString::fromLatin1(c.library), QString::fromUtf8(c.typed), &stored);
        EXPECT_EQ(ok, c.stored != nullptr) << c.library << " " << c.typed;
        if (c.stored) {
            EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.typed;
            EXPECT_TRUE(lines.isEmpty());
        } else {
            EXPECT_EQ(stored, "old");
            EXPECT_EQ(lines, QStringList{"WARNING:Icon number range ( 0 - 9999 )"});
        }
    }
}

TEST(BitmapKeyMark, WhatIsWrittenIsReadBack)
{
    for (uint32_t colour : {0x000000u, 0x302010u, 0x0000F8u, 0xF80000u, 0x00FC00u, 0xFFFFFFu}) {
        QByteArray header(14, '\0');
        header[0] = 'B';
        header[1] = 'M';
        ASSERT_TRUE(bmpmark::WriteKeyColour(header, colour));
        uint32_t read = 0;
        ASSERT_TRUE(bmpmark::ReadKeyColour(header, &read));
        EXPECT_EQ(read, colour);
        // Green, blue, the mark, red.
        EXPECT_EQ(uint8_t(header[6]), (colour >> 8) & 0xFF);
        EXPECT_EQ(uint8_t(header[7]), (colour >> 16) & 0xFF);
        EXPECT_EQ(uint8_t(header[8]), 1);
        EXPECT_EQ(uint8_t(header[9]), colour & 0xFF);
    }
    QByteArray shortHeader(13, '\x01');
    EXPECT_FALSE(bmpmark::WriteKeyColour(shortHeader, 0x123456));
    EXPECT_FALSE(bmpmark::ReadKeyColour(shortHeader, nullptr));
    EXPECT_FALSE(bmpmark::ReadKeyColour(QByteArray(14, '\0'), nullptr)) << "byte 8 is 0: no mark";
}

// A transparent picture flattened at its import carries its key colour;
// choosing it in a Static Icon makes the element transparent with exactly
// the colour the flattened pixels have.
TEST_F(IconCells, TheFlattenedKeyColourIsTheOneTheImageMarkCheckReads)
{
    const QString name = addIcon(QSize(4, 2), qRgb(1, 2, 3), "clear");
    const QString path = iconFile(name);
    // A 32-bit picture whose left column is fully transparent.
    std::vector<uint32_t> pixels(8, 0xFF000000u);
    pixels[0] = pixels[4] = 0;
    pixels[1] = 0xFF080000u; // takes code 1: the key is the next free one
    ASSERT_TRUE(testsupport::writeFile(path, fixtures::bmpFile(4, 2, 32, pixels)));
    theApp.m_projectManager.FlattenTransparentImage(path);
    const QImage flat(path);
    ASSERT_FALSE(flat.isNull());
    const QRgb key = flat.pixel(0, 0);
    const uint32_t keyColour = uint32_t(qBlue(key)) << 16 | uint32_t(qGreen(key)) << 8 | uint32_t(qRed(key));
    EXPECT_NE(keyColour, 0u) << "black is taken";

    // A grid with the rows the check fills.
    CMFCPropertyGridCtrl grid;
    auto* style = new CMFCPropertyGridProperty(QStringLiteral("Style"));
    auto* transparent = new CMFCPropertyGridProperty(QStringLiteral("Transparent"), QStringLiteral("False"));
    auto* colour = new CMyPropertyGridColorProperty(QStringLiteral("Transparent Color"), 0xFFFFFF);
    style->AddSubItem(transparent);
    style->AddSubItem(colour);
    grid.AddProperty(style);
    CPageElement e;
    e.m_elementType = kTypeStaticIcon;
    e.m_rect = CRect(10, 10, 20, 20);
    e.m_strIcon = name;
    EXPECT_EQ(thePane().CheckElementImageMark(&e, &grid), 1);
    EXPECT_EQ(e.m_bTransBkg, -1);
    EXPECT_EQ(e.m_BkgColor, keyColour);
    EXPECT_EQ(colour->GetColor(), keyColour);
    EXPECT_EQ(transparent->GetValue().toString(), "True");
}

TEST_F(IconCells, TheImageMarkCheckOpensOnlyTheFilesOfTheIconTable)
{
    const QString name = addIcon(QSize(4, 4), qRgb(9, 9, 9));
    CMFCPropertyGridCtrl grid0;
    auto* style = new CMFCPropertyGridProperty(QStringLiteral("Style"));
    style->AddSubItem(new CMFCPropertyGridProperty(QStringLiteral("Transparent"), QStringLiteral("False")));
    grid0.AddProperty(style);
    CMFCPropertyGridCtrl* grid = &grid0;
    // A marked file outside the icon table is never read.
    const QString outside = theApp.m_projectManager.GetIconsDir() + QStringLiteral("../secret.bmp");
    ASSERT_TRUE(testsupport::writeFile(outside, testsupport::hex("42 4D 00 00 00 00 20 30 01 10 36 00 00 00")));
    for (const char* typed : {"../secret", "../secret.bmp", "None", "", "DI9999"}) {
        CPageElement e;
        e.m_elementType = kTypeStaticIcon;
        e.m_strIcon = QString::fromLatin1(typed);
        EXPECT_EQ(thePane().CheckElementImageMark(&e, grid), 0) << typed;
        EXPECT_EQ(e.m_bTransBkg, 0) << typed;
    }
    // Nor is a picture outside a library's folder measured as its icon.
    const QString library = addLibrary({1}, QSize(3, 3));
    QImage(5, 5, QImage::Format_RGB32).save(theApp.m_projectManager.GetIconLibraryDir() + QStringLiteral("x"), "BMP");
    EXPECT_EQ(theApp.m_projectManager.GetIconSize(QStringLiteral("LDI0001"), library), CSize(3, 3));
    for (const char* typed : {"../x", "..\\x", "/x"})
        EXPECT_EQ(theApp.m_projectManager.GetIconSize(QString::fromLatin1(typed), library), CSize()) << typed;
    // A file shorter than its header carries no mark and changes nothing.
    ASSERT_TRUE(testsupport::writeFile(iconFile(name), QByteArray("BM\0\0\0\0\x20\x30\x01", 9)));
    CPageElement e;
    e.m_elementType = kTypeStaticIcon;
    e.m_strIcon = name;
    EXPECT_EQ(thePane().CheckElementImageMark(&e, grid), 1);
    EXPECT_EQ(e.m_bTransBkg, 0);
    EXPECT_EQ(e.m_BkgColor, 0xFFFFFFu);
}

TEST_F(IconCells, ABrowsedFileIsMappedToTheProjectsPictureOrRefused)
{
    CProjectManager& project = theApp.m_projectManager;
    const QString name = addIcon(QSize(5, 5), qRgb(0, 0, 255), "blue");
    const QString icons = CProjectManager::GetIconsRelDir();
    // A file of the icon folder names its entry, never its path.
    EXPECT_EQ(CMyComboGridProperty::PictureNameOfFile(icons, iconFile(name)), name);
    EXPECT_TRUE(lines.isEmpty());
    // A file of the folder that is no entry is refused.
    const QString stray = project.GetIconsDir() + QStringLiteral("stray.bmp");
    ASSERT_TRUE(QImage(3, 3, QImage::Format_RGB32).save(stray, "BMP"));
    EXPECT_EQ(CMyComboGridProperty::PictureNameOfFile(icons, stray), "");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "ERROR:" + stray + " is not a picture of the project");
    // A picture from elsewhere is imported and named after its entry.
    lines.clear();
    const QString elsewhere = folder.file(QStringLiteral("arrow.bmp"));
    QImage arrow(6, 4, QImage::Format_RGB32);
    arrow.fill(Qt::red);
    ASSERT_TRUE(arrow.save(elsewhere, "BMP"));
    const int before = project.GetIconCount();
    const QString imported = CMyComboGridProperty::PictureNameOfFile(icons, elsewhere);
    EXPECT_TRUE(imported.startsWith(QStringLiteral("DI"))) << imported.toStdString();
    EXPECT_TRUE(imported.endsWith(QStringLiteral("-arrow"))) << imported.toStdString();
    EXPECT_EQ(project.GetIconCount(), before + 1);
    EXPECT_EQ(project.GetIconSize(imported, QString()), CSize(6, 4));
    // A file that is no picture is not imported.
    lines.clear();
    const QString junk = folder.file(QStringLiteral("junk.bmp"));
    ASSERT_TRUE(testsupport::writeFile(junk, "not a picture"));
    EXPECT_EQ(CMyComboGridProperty::PictureNameOfFile(icons, junk), "");
    EXPECT_EQ(project.GetIconCount(), before + 1);
    EXPECT_EQ(lines, QStringList{"ERROR:The picture " + junk + " could not be imported"});

    // Through the button: the name is committed once, a refusal commits
    // nothing.
    fw::CMFCPropertyGridCtrl grid(3);
    auto* group = new fw::CMFCPropertyGridProperty(QStringLiteral("Content"));
    auto* cell = new CMyComboGridProperty(QStringLiteral("Icon"), QStringLiteral("None"));
    cell->SetPropertyResourceFolder(icons);
    group->AddSubItem(cell);
    grid.AddProperty(group);
    QStringList committed;
    grid.SetChangeHandler([&](fw::CMFCPropertyGridCtrl*, fw::CMFCPropertyGridProperty* p) {
        committed << p->GetValue().toString();
    });
    QString answer;
    fw::SetDialogHook([&](const fw::DialogRequest&) {
        fw::DialogAnswer a;
        a.result = IDOK;
        a.path = answer;
        return a;
    });
    answer = iconFile(name);
    EXPECT_TRUE(cell->OnClickBrowse(nullptr));
    answer = junk;
    EXPECT_FALSE(cell->OnClickBrowse(nullptr));
    EXPECT_EQ(committed, QStringList{name});
    EXPECT_EQ(cell->GetValue().toString(), name);
}

// The browse button of a project whose icon folder a system whose names
// ignore case left as "RESOURCE/ICONS": the file dialog opens in it.
TEST_F(IconCells, TheBrowseDialogOpensInTheFolderInTheCaseItHas)
{
    CProjectManager& project = theApp.m_projectManager;
    const QString copy = project.GetProjectDir();
    ASSERT_TRUE(QDir().rename(copy + QStringLiteral("Resource"), copy + QStringLiteral("RESOURCE")));
    ASSERT_TRUE(QDir().rename(copy + QStringLiteral("RESOURCE/Icons"), copy + QStringLiteral("RESOURCE/ICONS")));
    auto cell = std::make_unique<CMyComboGridProperty>(QStringLiteral("Icon"), QStringLiteral("None"));
    cell->SetPropertyResourceFolder(CProjectManager::GetIconsRelDir());
    QString opened;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        opened = r.initialPath;
        return fw::DialogAnswer();
    });
    EXPECT_FALSE(cell->OnClickBrowse(nullptr));
    fw::SetDialogHook({});
    EXPECT_EQ(QDir::cleanPath(opened), copy + QStringLiteral("RESOURCE/ICONS"));
    EXPECT_TRUE(QFileInfo(opened).isDir());
}

TEST_F(IconCells, APickInTheChooserIsCommittedAsAChange)
{
    fw::CMFCPropertyGridCtrl grid(3);
    auto* group = new fw::CMFCPropertyGridProperty(QStringLiteral("Content"));
    auto* chooser = new CDlgPropertyGrid(QStringLiteral("Icon"), QStringLiteral("None"), QString(),
                                         QStringLiteral("ICO000"));
    group->AddSubItem(chooser);
    grid.AddProperty(group);
    QStringList committed;
    grid.SetChangeHandler([&](fw::CMFCPropertyGridCtrl*, fw::CMFCPropertyGridProperty* p) {
        committed << p->GetValue().toString();
    });
    QString library;
    int answer = IDOK;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        fw::DialogAnswer a;
        if (auto* picker = dynamic_cast<CIconLibPropertyDlg*>(r.dialog)) {
            picker->WaitForThumbnailLoader();
            // The picker's text of a project icon: its key and a blank.
            picker->m_strResult = QStringLiteral("DI0012 ");
        }
        a.result = answer;
        return a;
    });
    EXPECT_TRUE(chooser->OnClickButton());
    EXPECT_EQ(committed, QStringList{"DI0012"});
    answer = IDCANCEL;
    EXPECT_FALSE(chooser->OnClickButton());
    EXPECT_EQ(committed.size(), 1);
}

// The icon rows' lines are the text table's, in the language the table
// holds.
TEST_F(IconCells, TheLinesOfTheIconRowsFollowTheTextTable)
{
    struct TableLanguage {
        ~TableLanguage() { theApp.m_Multilingual.SetLanguage(0); }
    } restore;
    theApp.m_editorState.m_nLanguage = 0;
    theApp.m_Multilingual.SetLanguage(1);
    QString stored;
    lines.clear();
    EXPECT_FALSE(ChosenIconName(QStringLiteral("ICO000"), QStringLiteral("10000"), &stored));
    EXPECT_EQ(lines, QStringList{QString::fromUtf8("警告:图标编号范围(0-9999)")});
    lines.clear();
    const QString icons = CProjectManager::GetIconsRelDir();
    const QString stray = theApp.m_projectManager.GetIconsDir() + QStringLiteral("stray.bmp");
    ASSERT_TRUE(QImage(3, 3, QImage::Format_RGB32).save(stray, "BMP"));
    EXPECT_EQ(CMyComboGridProperty::PictureNameOfFile(icons, stray), "");
    const QString junk = folder.file(QStringLiteral("junk.bmp"));
    ASSERT_TRUE(testsupport::writeFile(junk, "not a picture"));
    EXPECT_EQ(CMyComboGridProperty::PictureNameOfFile(icons, junk), "");
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("错误:%1不是工程中的图片").arg(stray),
                                  QString::fromUtf8("错误:无法导入图片%1").arg(junk)}));
}

} // namespace icon_cells_test
