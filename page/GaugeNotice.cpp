#include "page/GaugeNotice.h"

#include "page/CPageServices.h"

namespace {

QString& lastNotice()
{
    static QString last;
    return last;
}

} // namespace

void ReportGaugeNotice(const QString& english, const QString& chinese)
{
    const QString line = PageServices().Language() == 1 ? chinese : english;
    if (line == lastNotice())
        return;
    lastNotice() = line;
    PageServices().PrintOutput(line);
}

void ResetGaugeNotice() { lastNotice().clear(); }
