#pragma once
// What the list and page-function dialog tests share: a project whose VP
// table holds VPs of every kind, dialogs answered from the test, and the
// mouse and keys of the editable list.
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "script/dialogs/CExListCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// The VP table of a new project (the buffer and the timers) and two VPs of
// each number kind and of strings.
inline void addVpsOfEveryKind(CProjectManager& p)
{
    p.m_addressTable.RemoveAll();
    p.m_addressTable.AddBufferVp();
    p.m_addressTable.RebuildFreeLists();
    for (int i = 0; i < 2; ++i) {
        p.NewVpN16();
        p.NewVpN32();
        p.NewVpN64();
        p.NewVpString();
    }
}

struct ListProject {
    CProjectManager& p = theApp.m_projectManager;
    QStringList boxes; // texts of the message boxes shown
    explicit ListProject(const QString& model = QStringLiteral("LM480x272-01"))
    {
        theApp.m_Multilingual.SetLanguage(0);
        addVpsOfEveryKind(p);
        p.m_config.m_strDeviceModel = model;
        p.m_bModified = 0;
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogKind::MessageBox) {
                boxes << r.text;
                a.result = IDOK;
            }
            return a;
        });
    }
    ~ListProject()
    {
        fw::SetDialogHook({});
        p.m_addressTable.RemoveAll();
        p.g_VpDisplayMode = kVpDisplayHex;
        p.m_config.m_strDeviceModel.clear();
        p.m_bModified = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }
};

// The user's double-click on a cell of the list (on no cell: off the rows).
inline void doubleClickCell(CExListCtrl& list, int row, int column)
{
    QPoint at(2, list.viewport()->height() - 2);
    if (QTableWidgetItem* cell = list.item(row, column))
        at = list.visualItemRect(cell).center();
    QWidget* vp = list.viewport();
    const QPointF global(vp->mapToGlobal(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const bool up = type == QEvent::MouseButtonRelease;
        QMouseEvent e(type, QPointF(at), global, Qt::LeftButton, up ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    QApplication::processEvents();
}

inline void pressKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// Types the text into the list's open editor, in place of what it holds.
inline void typeIntoEditor(CExListCtrl& list, const QString& text)
{
    if (CListEdit* edit = list.Editor()) {
        edit->selectAll();
        edit->insert(text);
    }
}

// A cell's text edited as the user does: double-click, type, Enter.
inline void editCell(CExListCtrl& list, int row, int column, const QString& text)
{
    doubleClickCell(list, row, column);
    if (!list.IsEditing())
        return;
    typeIntoEditor(list, text);
    pressKey(list.Editor(), Qt::Key_Return);
}
