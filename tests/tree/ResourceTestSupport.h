#pragma once
// The resource and VP command tests: the tree project of TreeTestSupport.h
// with a user who also answers the file dialogs, and a stand-in main window
// that takes the nodes the resource tables add and counts the refreshes of
// the properties pane and the project saves.
#include "TestSupport.h"
#include "TreeTestSupport.h"
#include "WaveFile.h"

#include <QFile>

#include <ostream>


namespace treetest {

struct StubMainWindow : CMainWindowLink {
    CFileView* view = nullptr;
    int refreshes = 0;
    int saves = 0;
    bool PostMessage(UINT, WPARAM, LPARAM) override { return false; }
    LRESULT ShowElementProperties(int, CPageElement*) override { return 0; }
    void RefreshElementProperties(int, CPageElement*) override {}
    void RefreshProperties() override { ++refreshes; }
    bool ShowPropertiesPane() override { return false; }
    CPageElement* GetPropertiesElement() override { return nullptr; }
    int GetPropertiesKind() override { return 0; }
    void SaveProject() override { ++saves; }
    void AddResourceNode(int kind, const QString& text) override
    {
        if (view)
            view->AddImportedNode(kind, text);
    }
};

struct ResourceTree : TreeProject {
    StubMainWindow window;
    QStringList openFiles;    // what the open dialogs choose; empty cancels
    QString saveFile;         // what the save dialog chooses
    std::vector<fw::DialogRequest> fileDialogs;

    explicit ResourceTree(int width = 480, int height = 272) : TreeProject(width, height)
    {
        window.view = view.get();
        // The display mode outlives a project reset: each test starts in the
        // hex form and leaves it so.
        p.g_VpDisplayMode = kVpDisplayHex;
        theApp.SetMainWindowLink(&window);
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            fw::DialogAnswer a;
            switch (r.kind) {
            case fw::DialogKind::MessageBox:
                boxes.push_back(r.text);
                a.result = IDOK;
                break;
            case fw::DialogKind::Modal: a.result = onModal ? onModal(r.dialog) : IDCANCEL; break;
            case fw::DialogKind::OpenFiles:
                fileDialogs.push_back(r);
                a.paths = openFiles;
                break;
            case fw::DialogKind::OpenFile:
                fileDialogs.push_back(r);
                a.path = openFiles.value(0);
                break;
            case fw::DialogKind::SaveFile:
                fileDialogs.push_back(r);
                a.path = saveFile;
                break;
            default: break;
            }
            return a;
        });
    }
    ~ResourceTree()
    {
        theApp.SetMainWindowLink(nullptr);
        p.g_VpDisplayMode = kVpDisplayHex;
    }

    // Runs a command of the pane on a node, as its menu does.
    void run(QTreeWidgetItem* item, UINT command)
    {
        select(item);
        view->OnCommand(command);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.file(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
};

using testsupport::le;
using testsupport::wavFile;

} // namespace treetest
