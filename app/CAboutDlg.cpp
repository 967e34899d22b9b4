/*
 * Builds the whole about box in its constructor: a picture beside a fixed text, and below them an
 * OK button that closes the dialog.
 */
#include "app/CAboutDlg.h"

#include "app/core/CCorvaneApp.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Quorel Velquin"));
    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/velquin.svg")).pixmap(48, 48));
    auto* text = new QLabel(this);
    text->setText(QStringLiteral("Quorel Velquin, Version 9.47\n\n"
                                 "Screen designer for the Lumio touch-screen display modules.\n"
                                 "This program comes without any warranty; check every download on\n"
                                 "the module before it goes into service.\n\n"
                                 "Quorel - support for the Lumio LCD modules"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The row starts without a parent; addLayout below hands it to the column layout, which
    // belongs to the dialog. Nothing here has to be deleted by hand.
    auto* row = new QHBoxLayout;
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}
