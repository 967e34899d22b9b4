// The QR Code's property set on the model: the square of (modules + 2) x
// scale kept on the screen, the size texts of both languages, the content
// VP of either type, and the preview text the symbol is drawn from, read
// back by zbarimg.
#include "PropertySetTesting.h"

#include "canvas/CWorkArea.h"
#include "fw/gfx/CDC.h"

#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include "TestSupport.h"

namespace qr_code_set_test {

using settest::Texts;

namespace {

constexpr int kQrCode = 126;

// Cell paths as braced lists, the group's index first and then the row's inside it; a row added or
// moved in the grid shifts them.
#define SCALE_ROW {1, 0}
#define SIZE_ROW {2, 0}
#define VP_TYPE_ROW {3, 0}
#define VP_ROW {3, 1}
#define PREVIEW_ROW {5, 0}

const Texts kSizes[] = {{"29x29 (53 Byte)", "29x29 (53 字节)"},
                        {"37x37 (106 Byte)", "37x37 (106 字节)"},
                        {"45x45 (154 Byte)", "45x45 (154 字节)"},
                        {"73x73 (458 Byte)", "73x73 (458 字节)"},
                        {"109x109 (1091 Byte)", "109x109 (1091 字节)"}};
// Runs in step with kSizes: the size at index i stands for kModules[i] modules, so both tables
// must keep one order.
const int kModules[] = {29, 37, 45, 73, 109};

class QrCodeSet : public settest::SetTest {
protected:
    void SetUp() override
    {
        settest::SetTest::SetUp();
        qr.m_elementType = kQrCode;
        qr.m_rect = CRect(10, 10, 30, 30);
        // For this element m_uValue holds the scale and m_DotWidth the modules along one side.
        qr.m_uValue = 1;
        qr.m_DotWidth = 29;
        qr.m_strAddressType = QStringLiteral("VP_STR");
        qr.m_strAddress = QStringLiteral("None");
    }
    void show() { thePane().ShowElementProperties(kQrCode, &qr); }
    // A user's choice in the cell, a change whatever the cell showed.
    void change(std::initializer_list<int> path, const QVariant& value)
    {
        CMFCPropertyGridProperty* p = at(kQrCode, path);
        ASSERT_NE(p, nullptr);
        // A commit of the value already held is no change and notifies nobody. The placeholder,
        // written silently by SetValue, makes the cell differ first; its kind follows the new
        // value, text for text and a number for a number.
        p->SetValue(value.metaType().id() == QMetaType::QString ? QVariant(QStringLiteral("-")) : QVariant(-99));
        thePane().GridOfKind(kQrCode)->CommitValue(p, value);
    }
    CPageElement qr;
};

} // namespace

// Each size is picked at scale 1 from the corner (10, 10), so the side is modules + 2: 29 gives 31
// and a rectangle up to 41, 109 gives 111 and one up to 121.
TEST_F(QrCodeSet, EverySizeStoresItsModuleCountInBothLanguages)
{
    for (int language : {0, 1}) {
        setLanguage(language);
        show();
        QStringList options;
        for (const Texts& t : kSizes)
            options << t.In(language);
        EXPECT_EQ(at(kQrCode, SIZE_ROW)->GetOptions(), options);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(kSizes[i].en);
            qr.m_DotWidth = 29;
            qr.m_uValue = 1;
            qr.m_rect = CRect(10, 10, 30, 30);
            show();
            // Emptied after the grid is shown, so that the single entry expected below comes from
            // the edit alone.
            undo.clear();
            change(SIZE_ROW, kSizes[i].In(language));
            EXPECT_EQ(qr.m_DotWidth, kModules[i]);
            EXPECT_EQ(qr.m_rect, CRect(10, 10, 10 + kModules[i] + 2, 10 + kModules[i] + 2));
            EXPECT_EQ(undo.size(), 1u);
            show();
            EXPECT_EQ(shown(kQrCode, SIZE_ROW), kSizes[i].In(language));
        }
        // A module count that is none of the five shows the middle size.
        qr.m_DotWidth = 50;
        show();
        EXPECT_EQ(shown(kQrCode, SIZE_ROW), kSizes[2].In(language));
    }
}

// A side of (modules + 2) x scale that would leave the 480 x 272 screen undoes the edit: the
// element keeps its scale, count and rectangle, the cell returns to the old value and one line is
// logged.
TEST_F(QrCodeSet, TheSquareStaysOnTheScreenOrTheChangeIsRefused)
{
    CProjectManager& project = theApp.m_projectManager;
    project.m_nScreenWidth = 480;
    project.m_nScreenHeight = 272;
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        qr.m_rect = CRect(0, 0, 20, 20);
        qr.m_DotWidth = 45;
        qr.m_uValue = 1;
        show();
        commit(kQrCode, SCALE_ROW, 4);
        EXPECT_EQ(qr.m_uValue, 4);
        EXPECT_EQ(qr.m_rect, CRect(0, 0, 188, 188)) << "(45 + 2) x 4";
        EXPECT_EQ(shown(kQrCode, {0, 4}), "188");
        // 109 modules at scale 8 need 888 pixels.
        qr.m_DotWidth = 109;
        qr.m_uValue = 1;
        qr.m_rect = CRect(0, 0, 111, 111);
        show();
        lines.clear();
        commit(kQrCode, SCALE_ROW, 8);
        EXPECT_EQ(qr.m_uValue, 1);
        EXPECT_EQ(qr.m_rect, CRect(0, 0, 111, 111));
        EXPECT_EQ(shown(kQrCode, SCALE_ROW), "1");
        const QString outside = Texts{"WARNING:Outside the page area!", "警告:超出页面区域!"}.In(language);
        EXPECT_EQ(lines, QStringList{outside});
        // A size that does not fit at the scale is refused the same way.
        qr.m_DotWidth = 29;
        qr.m_uValue = 4;
        qr.m_rect = CRect(100, 100, 224, 224);
        show();
        lines.clear();
        // 109 modules at scale 4 need 444 pixels; from x = 100 they would end at 544, beyond the
        // width of 480.
        commit(kQrCode, SIZE_ROW, kSizes[4].In(language));
        EXPECT_EQ(qr.m_DotWidth, 29);
        EXPECT_EQ(shown(kQrCode, SIZE_ROW), kSizes[0].In(language));
        EXPECT_EQ(lines.size(), 1);
        // A scale outside 1 to 8 is never taken.
        for (int scale : {0, -3, 9}) {
            commit(kQrCode, SCALE_ROW, scale);
            EXPECT_EQ(qr.m_uValue, 4) << scale;
            EXPECT_EQ(shown(kQrCode, SCALE_ROW), "4");
        }
    }
}

// The options are "None" and the project's VPs of the chosen type, but the cell still shows what
// the element holds, even when the list lacks it. Changing the type filters the list anew and
// leaves the VP alone.
TEST_F(QrCodeSet, TheContentVpListFollowsItsType)
{
    CProjectManager& project = theApp.m_projectManager;
    project.NewVpN16();
    project.NewVpString();
    const QString n16 = project.GetVpN16List()[0]->GetName();
    const QString text = project.GetVpStringList()[0]->GetName();
    qr.m_strAddress = n16;
    show();
    EXPECT_EQ(at(kQrCode, VP_ROW)->GetOptions(), (QStringList{"None", text}));
    EXPECT_EQ(shown(kQrCode, VP_ROW), n16) << "a 16-bit VP is no string VP, but the element holds it";
    commit(kQrCode, VP_TYPE_ROW, QStringLiteral("VP_N16"));
    EXPECT_EQ(qr.m_strAddressType, "VP_N16");
    EXPECT_EQ(qr.m_strAddress, n16) << "kept";
    EXPECT_EQ(at(kQrCode, VP_ROW)->GetOptions(), (QStringList{"None", n16}));
    EXPECT_EQ(shown(kQrCode, VP_ROW), n16);
    qr.m_strAddressType = QStringLiteral("VP_N32");
    show();
    // Neither VP made above is a 32-bit one, so only "None" is left.
    EXPECT_EQ(at(kQrCode, VP_ROW)->GetOptions(), QStringList{"None"});
    setLanguage(1);
    qr.m_strAddressType = QStringLiteral("VP_N16");
    show();
    // The cell takes the word of the grid's language; the element stores "None" in either.
    commit(kQrCode, VP_ROW, QString::fromUtf8("无"));
    EXPECT_EQ(qr.m_strAddress, "None");
}

TEST_F(QrCodeSet, ThePreviewTextIsTheSymbolsContent)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
    qr.m_rect = CRect(0, 0, 10, 10);
    show();
    commit(kQrCode, SIZE_ROW, kSizes[0].en);
    // (29 + 2) x 4 makes the 124 pixels that the image below is sized for.
    commit(kQrCode, SCALE_ROW, 4);
    commit(kQrCode, PREVIEW_ROW, QStringLiteral("Lumio 36"));
    EXPECT_EQ(qr.m_elementName, "Lumio 36");
    ASSERT_EQ(qr.m_rect, CRect(0, 0, 124, 124));
    // The element drawn as its page draws it.
    CWorkArea area;
    qr.CreateElementWindow(&area);
    QImage symbol(124, 124, QImage::Format_RGB32);
    symbol.fill(Qt::white);
    {
        // The block ends the drawing on symbol before the image is read further down.
        fw::gfx::CDC dc(symbol);
        EXPECT_EQ(qr.Draw(&dc), 1);
    }
    // qr outlives the local area, so its window is detached before the area is destroyed.
    qr.DetachWindow();
    // A QR reader needs a blank margin around the symbol; 20 white pixels on each side give one.
    // Doubling the image later makes each module 8 pixels wide.
    QImage framed(124 + 40, 124 + 40, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(20, 20, symbol);
    testsupport::TempFolder dir;
    const QString file = dir.file(QStringLiteral("qr.png"));
    ASSERT_TRUE(framed.scaled(framed.size() * 2).save(file));
    EXPECT_EQ(testsupport::run(zbarimg, {"--raw", "-q", file}).out.trimmed(), QByteArray("Lumio 36"));
}

} // namespace qr_code_set_test

// These names are this file's own: the files compiled with it define theirs.
#undef SCALE_ROW
#undef SIZE_ROW
#undef VP_TYPE_ROW
#undef VP_ROW
#undef PREVIEW_ROW
