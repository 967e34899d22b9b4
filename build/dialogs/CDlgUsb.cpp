#include "build/dialogs/CDlgUsb.h"

#include "app/core/CCorvaneApp.h"

CDlgUsb::CDlgUsb(QWidget* parent) : QDialog(parent) {}

bool CDlgUsb::CreateHidden(QWidget* mainWindow)
{
    setParent(mainWindow, windowFlags() | Qt::Dialog);
    setModal(false);
    hide();
    return true;
}

void CDlgUsb::ApplyLanguage() { setWindowTitle(theApp.m_Multilingual.Dialog(DialogText::Download)); }
