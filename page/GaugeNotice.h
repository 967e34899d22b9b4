#pragma once
// One prompt-output line for a gauge that cannot be drawn as set up. The
// page repaints often; a line is printed again only after another one
// came between, so a broken gauge gives one line, not one per painting.
#include <QString>
#include <QStringList>

// The output text `text` of the text table, its markers filled in order by
// the values.
void ReportGaugeNotice(int text, const QStringList& values = {});
// Forgets the last line, so that it may be printed again.
void ResetGaugeNotice();
