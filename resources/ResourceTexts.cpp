#include "resources/ResourceTexts.h"

#include "app/core/CCorvaneApp.h"
#include "project/ProjectTexts.h"

QString ResourceText(OutputTextSlot slot) { return theApp.m_Multilingual.Output(slot); }

QString ResourceText(OutputTextSlot slot, const QString& argument)
{
    return FillTextMarkers(ResourceText(slot), {argument});
}
