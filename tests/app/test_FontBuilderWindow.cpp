// Both "Build Font" dialogs on a real X server (Xvfb), in each mode and
// slot size: the window shows, its preview is the glyph cell painted 1:1,
// and a changed option draws another cell; a picture of each state is kept
// in the test program's "screenshots/" folder. Then the module-slot builder
// generates a GB2312 font on screen and ends with its name. The note under
// the preview shows whole at the dialog's first size, at scale 1 and 2,
// and on a 1024 x 600 screen the dialog and its buttons lie on it.
#include "MainWindowTesting.h"

#include "dialogs/CDlgFontMake2.h"
#include "dialogs/CDlgFontMaker.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace font_builder_window_test {

namespace {

const QStringList kPictures = {
    "font_maker_ascii_8x16.png",          "font_maker_ascii_8x16_bold.png",    "font_maker_gb2312_16x16.png",
    "font_maker_gb2312_16x16_bold.png",   "font_maker_gbk_24x24.png",          "font_maker_gbk_24x24_bold.png",
    "font_maker_gbk_48x48.png",           "font_maker_gbk_48x48_bold.png",     "font_make2_16x32.png",
    "font_make2_16x32_bold.png",          "font_make2_8x16_dbcs.png",          "font_make2_8x16_dbcs_bold.png",
    "font_maker_gb2312_16x16_zh.png",     "font_make2_16x32_zh.png",
};

// What a window shows of a preview equals the cell the maker drew.
void expectPaintedOneToOne(CFontPreview* preview)
{
    const QImage shown = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage cell = preview->Picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), cell.size());
    EXPECT_EQ(shown, cell);
}

} // namespace

TEST(FontBuilderWindow, OnARealXServer)
{
    RUN_ON_REAL_X_SERVER("FontBuilderWindow.OnARealXServer", kPictures);
    const QString folder = testsupport::picturesFolder();
    testsupport::TempFolder dir;
    QDir().mkpath(dir.path() + "project");
    theApp.m_Multilingual.SetLanguage(0);
    QStringList boxes;
    fw::SetDialogHook([&](const fw::DialogRequest& r) {
        fw::DialogAnswer a;
        if (r.kind == fw::DialogKind::MessageBox) {
            boxes << r.text;
            a.result = IDOK;
        }
        return a;
    });
    const auto shoot = [&](QWidget& w, const QString& name) {
        w.show();
        w.raise();
        settle(300);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.grab().save(folder + name)) << name.toStdString();
    };

    struct MakerRow {
        int w, h, mode;
        const char* name;
    };
    for (const MakerRow& r : {MakerRow{8, 16, 1, "font_maker_ascii_8x16"}, MakerRow{16, 16, 2, "font_maker_gb2312_16x16"},
                              MakerRow{24, 24, 3, "font_maker_gbk_24x24"}, MakerRow{48, 48, 3, "font_maker_gbk_48x48"}}) {
        SCOPED_TRACE(r.name);
        CDlgFontMaker d;
        d.m_strUserFontFolder = dir.path() + "user";
        d.m_strProjectFontFolder = dir.path() + "project";
        d.SetSlot(r.w, r.h, r.mode);
        d.SizeSpin()->setValue(r.h);
        shoot(d, QString(r.name) + ".png");
        ASSERT_EQ(d.Preview()->size(), QSize(r.w, r.h));
        EXPECT_TRUE(d.Preview()->isVisible());
        expectPaintedOneToOne(d.Preview());
        const QImage before = d.Preview()->Picture();
        d.BoldBox()->click();
        shoot(d, QString(r.name) + "_bold.png");
        expectPaintedOneToOne(d.Preview());
        EXPECT_NE(d.Preview()->Picture(), before);
        d.close();
    }

    struct Make2Row {
        int w, h;
        bool dbcs;
        const char* name;
    };
    for (const Make2Row& r : {Make2Row{16, 32, false, "font_make2_16x32"}, Make2Row{8, 16, true, "font_make2_8x16_dbcs"}}) {
        SCOPED_TRACE(r.name);
        CDlgFontMake2 d;
        d.m_strFolder = dir.path();
        d.m_bModelAutoWidth = 1;
        d.m_bModelDbcsWidth = 1;
        d.InitDialog();
        d.WidthSpin()->setValue(r.w);
        d.HeightSpin()->setValue(r.h);
        if (r.dbcs)
            d.DbcsBox()->click();
        shoot(d, QString(r.name) + ".png");
        EXPECT_EQ(d.SinglePreview()->size(), QSize(r.w, r.h));
        EXPECT_EQ(d.DbcsPreview()->size(), QSize(2 * r.w, r.h));
        expectPaintedOneToOne(d.SinglePreview());
        expectPaintedOneToOne(d.DbcsPreview());
        const QImage before1 = d.SinglePreview()->Picture();
        const QImage before3 = d.DbcsPreview()->Picture();
        d.Font(0).bold->click();
        if (r.dbcs)
            d.Font(1).bold->click();
        shoot(d, QString(r.name) + "_bold.png");
        EXPECT_NE(d.SinglePreview()->Picture(), before1);
        if (r.dbcs) {
            EXPECT_NE(d.DbcsPreview()->Picture(), before3);
        }
        d.close();
    }

    // In Chinese.
    theApp.m_Multilingual.SetLanguage(1);
    {
        CDlgFontMaker zh;
        zh.m_strProjectFontFolder = dir.path() + "project";
        zh.SetSlot(16, 16, 2);
        shoot(zh, "font_maker_gb2312_16x16_zh.png");
        EXPECT_EQ(zh.windowTitle(), QString::fromUtf8("创建字体"));
        CDlgFontMake2 zh2;
        zh2.m_strFolder = dir.path();
        zh2.InitDialog();
        shoot(zh2, "font_make2_16x32_zh.png");
    }
    theApp.m_Multilingual.SetLanguage(0);

    // Generate on screen: the bar moves, the dialog ends with the name.
    CDlgFontMaker d;
    d.m_strUserFontFolder = dir.path() + "user";
    d.m_strProjectFontFolder = dir.path() + "project";
    d.SetSlot(16, 16, 2);
    d.show();
    settle(200);
    d.OnGenerate();
    d.WaitForResult();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(boxes, QStringList("Build font succeed!"));
    EXPECT_TRUE(d.GetResultName().startsWith("16_GB2312_"));
    fw::SetDialogHook({});
}

// The builder's note of what the font does to fit the cell, at the
// dialog's first size with the defaults, for a 12 x 24 ASCII slot (its
// characters narrowed) and a 24 x 24 GB2312 slot (glyphs cut at the cell),
// in Chinese (the longer texts), at scale 1 and 2: the note is shown whole,
// every line of it inside the dialog. Before, the note was cut off at the
// dialog's first size (the list of narrowed characters half drawn, the
// 24 x 24 line ending at "选用较小的字号可").
TEST(FontBuilderWindow, TheFitNoteShowsWholeAtTheFirstSize)
{
    const QStringList notes = {"font_maker_note_12x24_zh", "font_maker_note_24x24_zh"};
    const auto pictures = [&](const QString& scale) {
        QStringList names;
        for (const QString& note : notes)
            names << note + "_x" + scale + ".png";
        return names;
    };
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!testsupport::haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        for (const char* scale : {"1", "2"}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale);
            rerunWithPictures("FontBuilderWindow.TheFitNoteShowsWholeAtTheFirstSize", pictures(scale),
                              QStringLiteral("QT_SCALE_FACTOR=%1").arg(scale));
        }
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    const QString folder = testsupport::picturesFolder();
    testsupport::TempFolder dir;
    QDir().mkpath(dir.path() + "project");
    theApp.m_Multilingual.SetLanguage(1);
    fw::SetDialogHook([](const fw::DialogRequest&) { return fw::DialogAnswer{}; });
    const struct {
        int w, h, mode;
    } rows[] = {{12, 24, CDlgFontMaker::kModeAscii}, {24, 24, CDlgFontMaker::kModeGb2312}};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(notes[qsizetype(i)].toStdString());
        CDlgFontMaker d;
        d.m_strUserFontFolder = dir.path() + "user";
        d.m_strProjectFontFolder = dir.path() + "project";
        d.SetSlot(rows[i].w, rows[i].h, rows[i].mode);
        d.show();
        d.raise();
        auto* note = d.findChild<QLabel*>("FitNote");
        ASSERT_NE(note, nullptr);
        // The first preview, and the note, come a moment after the window
        // shows.
        QElapsedTimer waited;
        waited.start();
        while (!note->isVisible() && waited.elapsed() < 60000)
            settle(50);
        settle(200);
        EXPECT_TRUE(d.grab().save(folder + pictures(scale)[qsizetype(i)]));
        ASSERT_FALSE(note->text().isEmpty()) << "the defaults do not fit the cell";
        ASSERT_TRUE(note->isVisible());
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << note->text().toStdString();
        const QRect shown(note->mapTo(&d, QPoint(0, 0)), note->size());
        EXPECT_TRUE(d.rect().contains(shown)) << "the note lies inside the dialog";
        // No other control overlaps it.
        for (QWidget* other : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == note || !other->isVisible())
                continue;
            EXPECT_FALSE(QRect(other->mapTo(&d, QPoint(0, 0)), other->size()).intersects(shown))
                << other->objectName().toStdString();
        }
        d.close();
    }
    theApp.m_Multilingual.SetLanguage(0);
    fw::SetDialogHook({});
}

// The builder on a 1024 x 600 screen, at scale 1 and at scale 2 (512 x 300
// to the program), for each slot kind and a range of sizes, in English and
// in Chinese (the longer texts): the dialog lies on the screen with
// Generate and Cancel whole on it and in view, a click at Cancel's middle
// reaches Cancel and closes the dialog, and the note under the preview
// shows whole; the options scroll where the screen cannot show them.
// Before, the dialog opened 641 x 615 (631 at some slots) with that as its
// least size, so that its buttons were cut or wholly below the screen.
TEST(FontBuilderWindow, TheButtonsAreOnASmallScreen)
{
    const QString test = QStringLiteral("FontBuilderWindow.TheButtonsAreOnASmallScreen");
    const QString folder = testsupport::picturesFolder();
    const auto picture = [](const QString& scale) { return QStringLiteral("font_maker_1024x600_x%1.png").arg(scale); };
    if (qgetenv("VELQUIN_ON_XVFB").isEmpty()) {
        if (!testsupport::haveXServer())
            GTEST_SKIP() << "Xvfb is not installed";
        QDir().mkpath(folder);
        for (const QString scale : {"1", "2"}) {
            SCOPED_TRACE("scale " + scale.toStdString());
            QFile::remove(folder + picture(scale));
            const QString script =
                QStringLiteral("export QT_QPA_PLATFORM=xcb VELQUIN_ON_XVFB=1 QT_SCALE_FACTOR=%2 "
                               "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0\nexec \"$1\" --gtest_filter=%1\n")
                    .arg(test, scale);
            const auto r = testsupport::runOnOwnXServer("1024x600x24", "sh",
                                                        {"-c", script, "sh", QCoreApplication::applicationFilePath()},
                                                        200000);
            ASSERT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
            EXPECT_GT(QFileInfo(folder + picture(scale)).size(), 0);
        }
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const int scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toInt();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1024 / scale, 600 / scale));
    testsupport::TempFolder dir;
    QDir().mkpath(dir.path() + "project");
    int dialogs = 0;
    fw::SetDialogHook([&](const fw::DialogRequest&) { return fw::DialogAnswer{}; });
    const struct {
        int w, h, mode;
    } slotRows[] = {{8, 16, CDlgFontMaker::kModeAscii},   {12, 24, CDlgFontMaker::kModeAscii},
                 {16, 16, CDlgFontMaker::kModeGb2312}, {24, 24, CDlgFontMaker::kModeGb2312},
                 {32, 32, CDlgFontMaker::kModeGb2312}, {48, 48, CDlgFontMaker::kModeGbk},
                 {64, 64, CDlgFontMaker::kModeGbk},    {128, 128, CDlgFontMaker::kModeGbk}};
    for (const int language : {0, 1}) {
        theApp.m_Multilingual.SetLanguage(language);
        for (const auto& slot : slotRows) {
            SCOPED_TRACE(testing::Message() << slot.w << "x" << slot.h << " language " << language);
            CDlgFontMaker d;
            d.m_strUserFontFolder = dir.path() + "user";
            d.m_strProjectFontFolder = dir.path() + "project";
            d.SetSlot(slot.w, slot.h, slot.mode);
            d.show();
            d.raise();
            d.activateWindow();
            d.RefreshPreview(); // the first preview, with its note
            // The window is on the server once it is exposed and found at
            // its place (however long a loaded machine takes).
            QElapsedTimer waited;
            waited.start();
            const auto found = [&] {
                QWidget* at = d.windowHandle() && d.windowHandle()->isExposed()
                                  ? QApplication::widgetAt(d.mapToGlobal(d.rect().center()))
                                  : nullptr;
                return at && (at == &d || d.isAncestorOf(at));
            };
            while (!found() && waited.elapsed() < 20000)
                settle(20);
            settle(50);
            EXPECT_TRUE(screen.contains(d.frameGeometry())) << "dialog at " << d.frameGeometry().x() << ","
                                                            << d.frameGeometry().y() << " " << d.frameGeometry().width()
                                                            << "x" << d.frameGeometry().height();
            for (QPushButton* button : {d.GenerateButton(), d.CancelButton()}) {
                SCOPED_TRACE(button->text().toStdString());
                ASSERT_TRUE(button->isVisible());
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(screen.contains(onScreen)) << "at " << onScreen.y() << " of " << screen.height();
                EXPECT_TRUE(d.rect().contains(QRect(button->mapTo(&d, QPoint(0, 0)), button->size())));
                EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << "in view whole";
                EXPECT_EQ(QApplication::widgetAt(onScreen.center()), button);
            }
            auto* note = d.findChild<QLabel*>("FitNote");
            ASSERT_NE(note, nullptr);
            if (note->isVisible()) {
                EXPECT_GE(note->height(), note->heightForWidth(note->width()));
                EXPECT_TRUE(d.rect().contains(QRect(note->mapTo(&d, QPoint(0, 0)), note->size())));
            }
            if (slot.h == 24 && slot.mode == CDlgFontMaker::kModeGb2312 && language == 1)
                EXPECT_TRUE(d.grab().save(folder + picture(QString::number(scale))));
            // The user closes it with Cancel.
            const QPoint middle = d.CancelButton()->rect().center();
            sendMouse(d.CancelButton(), QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
            sendMouse(d.CancelButton(), QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
            EXPECT_EQ(d.result(), QDialog::Rejected);
            EXPECT_FALSE(d.isVisible());
            ++dialogs;
        }
    }
    EXPECT_EQ(dialogs, 2 * int(std::size(slotRows)));
    theApp.m_Multilingual.SetLanguage(0);
    fw::SetDialogHook({});
}

} // namespace font_builder_window_test
