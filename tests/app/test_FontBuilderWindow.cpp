// Both "Build Font" dialogs on a real X server (Xvfb), in each mode and
// slot size: the window shows, its preview is the glyph cell painted 1:1,
// and a changed option draws another cell; a picture of each state is kept
// in the test program's "screenshots/" folder. Then the module-slot builder
// generates a GB2312 font on screen and ends with its name.
#include "MainWindowTesting.h"

#include "dialogs/CDlgFontMake2.h"
#include "dialogs/CDlgFontMaker.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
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
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots/";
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

} // namespace font_builder_window_test
