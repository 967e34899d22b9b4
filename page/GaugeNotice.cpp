/*
 * Prints a gauge's notice unless it equals the last one printed, which a single static string
 * keeps for all gauges together.
 */
#include "page/GaugeNotice.h"

#include "page/CPageServices.h"

namespace {

QString& lastNotice()
{
    static QString last;
    return last;
}

} // namespace

void ReportGaugeNotice(int text, const QStringList& values)
{
    const QString line = PageOutputLine(text, values);
    if (line == lastNotice())
        return;
    lastNotice() = line;
    PageServices().PrintOutput(line);
}

void ResetGaugeNotice() { lastNotice().clear(); }
