// Icon numbers the build reserves for the pictures it makes itself: they
// never meet an icon of the project's table nor an earlier reservation.
#include "app/core/CCorvaneApp.h"
#include "project/CProjectManager.h"

#include "ProjectFolderSupport.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Each test runs on a new, empty project in the application's global manager, so icons and
// reservations sit in shared state that TearDown clears for the next test.
class ReserveIconIdRangeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo")); }
    void TearDown() override
    {
        // Reset alone would leave the working copy's folder on disk.
        p.DeleteWorkingCopy();
        p.Reset();
    }
    // In an empty project n icons hold 0 to n - 1. A failed ASSERT here ends this helper, not the
    // calling test.
    void addIcons(int n)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int i = 0; i < n; ++i) {
            const QString path = tmp.file(QStringLiteral("i%1.bmp").arg(i));
            ASSERT_TRUE(image.save(path));
            ASSERT_GE(p.AddIcon(path), 0);
        }
    }

    TempFolder tmp;
    DialogRecorder dialogs;
    CProjectManager& p = theApp.m_projectManager;
};

} // namespace

TEST_F(ReserveIconIdRangeTest, EmptyProjectStartsAtZero)
{
    EXPECT_EQ(p.ReserveIconIdRange(0), -1);
    EXPECT_EQ(p.ReserveIconIdRange(-5), -1);
    // The refusals above took no number; this range holds 0 to 2, so the next starts at 3.
    EXPECT_EQ(p.ReserveIconIdRange(3), 0);
    EXPECT_EQ(p.ReserveIconIdRange(1), 3);
    p.ClearReservedIconIds();
    EXPECT_EQ(p.ReserveIconIdRange(1), 0) << "a new build starts afresh";
}

TEST_F(ReserveIconIdRangeTest, GapsBetweenIconsAreFilledFirst)
{
    addIcons(6); // DI0000 .. DI0005
    ASSERT_EQ(p.DeleteIcon("DI0001"), 1);
    ASSERT_EQ(p.DeleteIcon("DI0003"), 1);
    ASSERT_EQ(p.DeleteIcon("DI0004"), 1);
    // Icons 0, 2 and 5 remain: 1 is free but too short for two, 3 and 4 fit.
    EXPECT_EQ(p.ReserveIconIdRange(2), 3) << "the first gap of two";
    EXPECT_EQ(p.ReserveIconIdRange(1), 1) << "the gap of one";
    // With 1, 3 and 4 reserved, no gap is left below 5.
    EXPECT_EQ(p.ReserveIconIdRange(1), 6) << "after the highest in use";
    EXPECT_EQ(p.ReserveIconIdRange(4), 7);
}

TEST_F(ReserveIconIdRangeTest, RangesEndAt10000)
{
    addIcons(2);
    EXPECT_EQ(p.ReserveIconIdRange(9999), 2) << "ids 2 .. 10000";
    EXPECT_EQ(p.ReserveIconIdRange(1), -1);
    // Drops the reservation only; the icons still hold 0 and 1.
    p.ClearReservedIconIds();
    EXPECT_EQ(p.ReserveIconIdRange(10000), -1) << "would end at 10001";
    EXPECT_EQ(p.ReserveIconIdRange(1 << 30), -1);
    EXPECT_EQ(p.ReserveIconIdRange(9998), 2) << "nothing was recorded by the refusals";
}
