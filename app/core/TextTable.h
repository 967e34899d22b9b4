#pragma once
// The UI text table as code without windows reaches it: the application
// object's table, which it installs at start-up; without it, a table of
// its own in English.
#include "app/core/CMultilingual.h"

CMultilingual& UiTexts();
// Installs a table that outlives its use; nullptr goes back to the own one.
void SetUiTexts(CMultilingual* texts);
