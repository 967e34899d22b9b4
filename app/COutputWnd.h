#pragma once
// The prompt-output pane: one tab holding the list of output lines. It
// keeps at most about five thousand lines, dropping the oldest thousand at
// once when it is full.
#include "fw/ui/CDockablePane.h"

#include <QListWidget>

class QTabWidget;

class COutputList : public QListWidget {
public:
    explicit COutputList(QWidget* parent = nullptr);
    // Command 57632 of its context menu: removes every line.
    void OnEditClear();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class COutputWnd : public fw::CDockablePane {
public:
    explicit COutputWnd(const QString& caption, QWidget* parent = nullptr);

    // Appends "> " + text as the last line and selects it. When more than
    // 5000 lines are present, the oldest 1000 go first.
    void AppendLine(const QString& text);
    void AppendLines(const QStringList& texts);
    void Clear();
    void UpdateFonts();
    // The pane's caption and its tab's label, in the language in force;
    // the lines stay.
    void Relabel(const QString& caption);

    COutputList* List() const { return m_wndOutputList; }

private:
    QTabWidget* m_wndTabs;
    COutputList* m_wndOutputList;
};
