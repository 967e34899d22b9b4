// Gauge kinds painted with their page: the element drawing hands them to
// the gauge drawing, and a gauge with nothing to show gets its faint box.
#include "CanvasTesting.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/gfx/PictureCache.h"
#include "page/CPageServices.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace gauge_element_drawing_test {

namespace {

// Paints a white page holding two tachometers and reads single pixels back to tell what was drawn.
// Page builds the setting: its Project puts itself in place as the page services, then the work
// area is attached to a canvas. Elements are added and their fields filled in before paint(),
// which gives the finished image. Project hands back the earlier services when it goes, so tests
// don't see each other's.
struct Project : CPageServices {
    CPageServices* const previous;
    Project() : previous(SetPageServices(this)) {}
    ~Project() override
    {
        SetPageServices(previous);
        fw::gfx::ClearPictureCache();
    }
    int ScreenWidth() const override { return 300; }
    int ScreenHeight() const override { return 200; }
    int Language() const override { return 0; }
};

using canvastesting::Canvas;

// Member order matters: the project comes first, so its services are in place before the work area
// is built and stay until it is gone.
struct Page {
    Project project;
    Canvas canvas;
    CWorkArea area;
    Page()
    {
        area.m_bkgColor = 0xFFFFFF;
        area.AttachToView(&canvas);
    }
    ~Page() { area.DetachView(); }
    CPageElement* add(int kind, CRect rect, const QString& name)
    {
        return canvastesting::addNamedElement(area, kind, rect, name);
    }
    const QImage& paint() { return canvastesting::paintPage(area); }
};

} // namespace

TEST(GaugeElementDrawing, TachometerDrawsItsNeedleOnThePage)
{
    Page page;
    CPageElement* gauge = page.add(kTypeTachometer, CRect(100, 0, 300, 200), "100");
    gauge->InitTachometerStyle0();
    gauge->m_nReturnFlag = 0;
    gauge->m_DotWidth = 100;
    gauge->m_DotHeight = 100;
    gauge->m_iMinValue = 0;
    gauge->m_iMaxValue = 90;
    gauge->m_bUnfixedChar = -1;
    gauge->m_i64MinValue = 0;
    gauge->m_i64MaxValue = 100;
    gauge->m_i64Param2 = 90;
    // A picture style without its picture shows the faint box.
    CPageElement* empty = page.add(kTypeTachometer, CRect(0, 0, 90, 90), "0");
    empty->m_wVPMode = 2;
    empty->m_strIcon = "None";
    const QImage& img = page.paint();
    // The colour is stored with red in the low byte, the image has it in the high one, so the ends
    // are swapped; the masks keep 5, 6 and 5 bits, the precision expected of the painted needle.
    const uint32_t needle = (gauge->m_ColorB & 0xF8) << 16 | (gauge->m_ColorB & 0xFC00) | (gauge->m_ColorB >> 16 & 0xF8);
    EXPECT_EQ(img.pixel(200 + 60, 100) & 0xFFFFFF, needle) << "the maximum: at 3 o'clock";
    EXPECT_NE(img.pixel(200, 100 - 60) & 0xFFFFFF, needle) << "not at the start";
    EXPECT_NE(img.pixel(45, 45) & 0xFFFFFF, 0xFFFFFFu) << "the faint box over the white page";
}

} // namespace gauge_element_drawing_test
