#pragma once
// A stand-in for the main window as code without windows reaches it: it
// records the messages posted to it and the model changes it was told of,
// and does nothing else. The test installs it with theApp.SetMainWindowLink.
#include "app/core/CCorvaneApp.h"

#include <QStringList>

#include <algorithm>
#include <vector>

class FakeMainWindow : public CMainWindowLink {
public:
    bool PostMessage(UINT message, WPARAM, LPARAM) override
    {
        posted.push_back(message);
        return true;
    }
    LRESULT ShowElementProperties(int, CPageElement*) override { return 0; }
    void RefreshElementProperties(int, CPageElement*) override {}
    void RefreshProperties() override {}
    bool ShowPropertiesPane() override { return false; }
    CPageElement* GetPropertiesElement() override { return nullptr; }
    int GetPropertiesKind() override { return 0; }
    void SaveProject() override {}
    void ApplyModelChange(const QString& model) override { models << model; }

    bool WasPosted(UINT message) const { return std::find(posted.begin(), posted.end(), message) != posted.end(); }

    std::vector<UINT> posted;
    QStringList models;
};
