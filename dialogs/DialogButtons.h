#pragma once
// The row of a small dialog's two closing buttons, right-aligned, the first
// the default one; the caller connects them.
#include <QString>

#include <utility>

class QDialog;
class QPushButton;
class QVBoxLayout;

std::pair<QPushButton*, QPushButton*> AddButtonRow(QDialog* dialog, QVBoxLayout* layout, const QString& first,
                                                   const QString& second);
