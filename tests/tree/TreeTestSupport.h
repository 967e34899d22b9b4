#pragma once
// An open project in a temporary folder with the tree of a new project in
// a resource tree pane of its own (no main window), English texts, and a
// user who answers every dialog from the test.
#include "app/core/CCorvaneApp.h"
#include "canvas/PageFile.h"
#include "canvas/view/CorvaneDoc.h"
#include "canvas/view/CorvaneView.h"
#include "fw/ui/DialogHook.h"
#include "tree/CFileView.h"
#include "tree/CViewTree.h"

#include "TestSupport.h"

#include <QDialog>
#include <QFileInfo>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace treetest {

inline QStringList texts(QTreeWidgetItem* parent)
{
    QStringList out;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

inline QTreeWidgetItem* childWithText(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

inline QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int kind)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, Qt::UserRole, kind);
    parent->addChild(item);
    return item;
}

struct TreeProject {
    testsupport::TempFolder dir;
    CProjectManager& p = theApp.m_projectManager;
    std::unique_ptr<CFileView> view;
    std::vector<QString> boxes;                // message boxes, by text
    std::vector<QString> lines;                // output lines
    std::function<int(QDialog*)> onModal;      // answers modal dialogs; none cancels
    const QString savedModel = p.m_config.m_strDeviceModel; // a test may pick another model

    explicit TreeProject(int width = 480, int height = 272, const QString& name = "Demo")
    {
        theApp.m_Multilingual.SetLanguage(0);
        p.m_strLocation = dir.path();
        p.m_strWorkFolderName = name + "_0.tmp";
        p.m_strProjectName = name;
        p.CreateProjectFolders();
        p.m_nScreenWidth = width;
        p.m_nScreenHeight = height;
        p.m_bModified = 0;
        theApp.SetOutputSink([this](const QString& line) { lines.push_back(line); });
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            if (r.kind == fw::DialogKind::MessageBox) {
                boxes.push_back(r.text);
                a.result = IDOK;
            } else if (r.kind == fw::DialogKind::Modal) {
                a.result = onModal ? onModal(r.dialog) : IDCANCEL;
            }
            return a;
        });
        view = std::make_unique<CFileView>("tree");
        view->BuildDefaultTree();
    }
    ~TreeProject()
    {
        closeDocuments();
        view.reset();
        p.Reset();
        p.m_config.m_strDeviceModel = savedModel;
        fw::SetDialogHook({});
        theApp.SetOutputSink({});
    }

    // Closes the open page documents (each saves its page). Without a main
    // window a page's view is a window of its own, which owns its document.
    static void closeDocuments()
    {
        const std::vector<CPageDocumentLink*> documents = theApp.GetPageDocuments();
        for (CPageDocumentLink* d : documents) {
            if (auto* doc = dynamic_cast<CorvaneDoc*>(d); doc && doc->View()) {
                doc->View()->PreCloseFrame();
                delete doc->View();
            }
        }
    }

    CViewTree* tree() const { return view->Tree(); }
    QTreeWidgetItem* root(int kind) const { return view->Root(kind); }
    void select(QTreeWidgetItem* item) const { tree()->setCurrentItem(item); }

    // Pages made with New Page under `parent`: 0 .. count - 1.
    void newPages(int count, QTreeWidgetItem* parent = nullptr)
    {
        for (int i = 0; i < count; ++i) {
            select(parent ? parent : root(NODE_PAGES_ROOT));
            view->OnNewPage();
        }
        closeDocuments();
    }

    bool hasLine(const QString& line) const
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    QString pagePath(const QString& key) const { return p.GetPagesDir() + key; }
    QString globalPagePath(const QString& key) const { return p.GetGlobalPagesDir() + key; }
    bool readPage(const QString& path, CWorkArea& area) const
    {
        return LoadPageFile(path, p.m_config.m_nProjectVersion, area);
    }
};

} // namespace treetest
