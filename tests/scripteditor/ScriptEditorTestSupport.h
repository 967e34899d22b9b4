#pragma once
// What the script editor tests share: a document on the small test project
// with every outside service replaced (the project's data, its modified
// flag, the export flag), message boxes and file dialogs answered and
// recorded, the UI language switched for one test, and the grid's rows
// edited as a user commits them.
#include "tests/script/ScriptTestSupport.h"

#include "TestSupport.h"
#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"
#include "script/editor/CScriptDocument.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace scripteditortest {

// The UI language for the test's life (0 English, 1 Chinese).
struct Language {
    explicit Language(int language)
    {
        theApp.m_editorState.m_nLanguage = language;
        theApp.m_Multilingual.SetLanguage(language);
    }
    ~Language()
    {
        theApp.m_editorState.m_nLanguage = 0;
        theApp.m_Multilingual.SetLanguage(0);
    }
};

// Answers every message box with `answer` (and file dialogs with `path`),
// keeping the texts asked.
struct Dialogs {
    QStringList texts;
    QList<UINT> types;
    int answer = IDOK;
    QString path;
    Dialogs()
    {
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogKind::MessageBox) {
                texts.append(r.text);
                types.append(r.type);
                a.result = answer;
            } else {
                a.path = path;
            }
            return a;
        });
    }
    ~Dialogs() { fw::SetDialogHook({}); }
};

// A document on the small project, its files in a folder of its own.
struct Editor {
    testsupport::TempFolder folder;
    CScriptDocument doc;
    int projectModified = 0;
    int exportBusy = 0;
    ScriptProjectData project = scripttest::SmallProject();

    Editor()
    {
        doc.m_projectData = [this] { return project; };
        doc.m_markProjectModified = [this] { projectModified = 1; };
        doc.m_exportBusy = [this]() -> int& { return exportBusy; };
        doc.SetResourceFolder(folder.path());
        doc.LoadScript(doc.m_strScriptPath);
    }

    QStandardItem* item(int kind, int key = 0) { return doc.FindItem(kind, key); }
    // Selects the item as a click in the tree does.
    void select(QStandardItem* i) { doc.OnTreeSelChanged(i); }
    void select(int kind, int key = 0) { select(item(kind, key)); }
    // A map object of the script, selected: its VP, length and Modbus span.
    uint32_t addMap(uint32_t vpaddr, uint16_t vplen, uint32_t mbaddr, uint16_t mblen, uint8_t slave = 1)
    {
        _tScriptMapObj o = scripttest::MapObject(doc, vpaddr, vplen, mbaddr, mblen, slave);
        EXPECT_TRUE(doc.AddMapObject(-1, o));
        doc.RebuildTree();
        return o.id;
    }
    uint32_t addLogic(_tScriptLgcObj o)
    {
        if (o.page != kScriptGlobalSection && !CScriptModel::FindPageEntry(doc.m_usedPages, o.page))
            doc.UsePage(o.page);
        EXPECT_TRUE(doc.AddLogicObject(-1, o));
        doc.RebuildTree();
        return o.id;
    }
    fw::CMFCPropertyGridProperty* row(CScriptDocument::GridRow r) { return doc.FindGridProperty(r); }
    // Commits a value into a row as the grid's editor does.
    void edit(CScriptDocument::GridRow r, const QVariant& value)
    {
        fw::CMFCPropertyGridProperty* p = row(r);
        ASSERT_NE(p, nullptr) << "no row " << r;
        doc.m_grid.CommitValue(p, value);
    }
    // The texts of an item's children.
    QStringList childTexts(QStandardItem* parent) const
    {
        QStringList out;
        for (int i = 0; parent && i < parent->rowCount(); ++i)
            out.append(parent->child(i)->text());
        return out;
    }
};

} // namespace scripteditortest
