/*
 * Each call builds a new dialog on the stack, destroyed once its modal run returns.
 */
#include "dialogs/CSetting.h"

#include "dialogs/CDlgProjectSetting.h"
#include "dialogs/CEditorSetting.h"
#include "fw/ui/DialogHook.h"

void CSetting::ShowProjectSetting()
{
    CDlgProjectSetting dialog;
    fw::DoModal(dialog);
}

void CSetting::ShowEditorSetting()
{
    CEditorSetting dialog;
    fw::DoModal(dialog);
}
