#include "resources/ResourceTexts.h"

#include "app/core/CCorvaneApp.h"

QString ResourceText(OutputTextSlot slot) { return theApp.m_Multilingual.Output(slot); }

QString ResourceText(OutputTextSlot slot, const QString& argument)
{
    QString text = ResourceText(slot);
    qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at < 0)
        at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}
