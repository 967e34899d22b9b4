#pragma once
// Set ID's dialogs answered as a user does: Continue on the Change ID
// warning, a number typed into New ID and OK.
#include "dialogs/CDlgInputNumber.h"
#include "dialogs/CDlgTips.h"
#include "fw/ui/DialogHook.h"

#include <QLineEdit>

inline int AnswerSetIdDialogs(QDialog& d, const QString& typed)
{
    if (dynamic_cast<CDlgTips*>(&d))
        return IDOK;
    auto* input = dynamic_cast<CDlgInputNumber*>(&d);
    if (!input)
        return IDCANCEL;
    input->show();
    input->NumberEdit()->setText(typed);
    input->OnOk();
    return input->result() == IDOK ? IDOK : IDCANCEL;
}
