#include "TestSupport.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// The program starts headless, shows its main window and ends cleanly when
// the window is closed.
TEST(Startup, StartsAndQuitsCleanly)
{
    const QString program = QStringLiteral(VELQUIN_BIN_DIR "/velquin");
    ASSERT_TRUE(QFileInfo::exists(program));
    qputenv("VELQUIN_QUIT_AFTER_MS", "500");
    const auto r = testsupport::run(program, {"-platform", "offscreen"}, 60000);
    qunsetenv("VELQUIN_QUIT_AFTER_MS");
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
}
