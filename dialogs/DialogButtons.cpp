/*
 * Builds a dialog's row of closing buttons, which the dialog owns, and returns them in the order
 * given.
 */
#include "dialogs/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

std::pair<QPushButton*, QPushButton*> AddButtonRow(QDialog* dialog, QVBoxLayout* layout, const QString& first,
                                                   const QString& second)
{
    auto* row = new QHBoxLayout;
    auto* a = new QPushButton(first, dialog);
    auto* b = new QPushButton(second, dialog);
    a->setDefault(true);
    // The stretch takes the spare width and pushes the buttons right.
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    layout->addLayout(row);
    return {a, b};
}
