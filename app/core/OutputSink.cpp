/*
 * Routes output lines to an installed forwarder or to standard error, counting error lines per
 * thread. PrintOutput itself does not count when a forwarder is set; the count rises in
 * DeliverOutputLine, on whichever thread calls that.
 */
#include "app/core/OutputSink.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<OutputForwarder> g_forwarder{nullptr};
thread_local unsigned t_errorLines = 0;

} // namespace

bool IsErrorLine(const QString& text)
{
    // The match is case-sensitive, and the ending needs both spaces: "Link  ERROR" counts, "0
    // ERROR" does not.
    return text.startsWith(QLatin1String("ERROR")) || text.startsWith(QStringLiteral("错误")) ||
           text.endsWith(QLatin1String("  ERROR"));
}

unsigned ErrorLinesOfThisThread() { return t_errorLines; }

void DeliverOutputLine(const OutputSink& sink, const QString& text)
{
    if (IsErrorLine(text))
        ++t_errorLines;
    if (sink)
        sink(text);
    else
        fprintf(stderr, "> %s\n", text.toUtf8().constData());
}

void PrintOutput(const QString& text)
{
    if (OutputForwarder forwarder = g_forwarder.load())
        forwarder(text);
    else
        DeliverOutputLine({}, text);
}

void SetOutputForwarder(OutputForwarder forwarder) { g_forwarder.store(forwarder); }
