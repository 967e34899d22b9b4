#pragma once
// The UI text table as code without windows reaches it: the application
// object's table, which it installs at start-up; without it, a table of
// its own in English.
#include "app/core/CMultilingual.h"

CMultilingual& UiTexts();
// Installs a table that outlives its use; nullptr goes back to the own one.
void SetUiTexts(CMultilingual* texts);

// An output message with its numbered markers %1, %2 … filled (the rows
// from OutputText::SystemNoSpace on mark their values so).
QString OutputTextOf(int number, const QStringList& values = {});

// A text of the platform layer in the table's language: the writer the
// application object installs (fw::SetLayerTextWriter).
QString TableLayerText(fw::LayerText text, const QStringList& values);
