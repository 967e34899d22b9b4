/*
 * Checks that PrintOutput hands lines from two threads to the installed sink, until an empty one
 * replaces it.
 */
#include "app/core/CCorvaneApp.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <thread>

namespace print_output_test {

TEST(PrintOutput, GoesToTheInstalledSinkFromAnyThread)
{
    CCorvaneApp app;
    std::mutex m;
    QStringList lines;
    app.SetOutputSink([&](const QString& s) {
        std::lock_guard<std::mutex> lock(m);
        lines << s;
    });
    app.PrintOutput("first");
    std::thread worker([&] { app.PrintOutput("from worker"); });
    worker.join();
    // The lambda refers to m and lines, which are destroyed before app.
    app.SetOutputSink({});
    app.PrintOutput("not captured");
    EXPECT_EQ(lines, (QStringList{"first", "from worker"}));
}

} // namespace print_output_test
