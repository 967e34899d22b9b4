#pragma once
// What the page tests without a window share: a screen of a set size, a
// canvas that only counts its repaints, and elements put on a page.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <QImage>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace canvastesting {

// The page services of a screen of the given size, installed while it
// lives; counts the project's modifications.
struct Screen : CPageServices {
    int w, h;
    CPageServices* const previous;
    Screen(int width, int height) : w(width), h(height), previous(SetPageServices(this)) {}
    ~Screen() override { SetPageServices(previous); }
    int ScreenWidth() const override { return w; }
    int ScreenHeight() const override { return h; }
    void MarkProjectModified() override { ++modified; }
    int modified = 0;
};

// A main window, installed while it lives, that records which element's
// properties it was asked to show, the messages posted to it and the tree
// nodes it was asked to add, and otherwise does nothing.
struct MainWindow : CMainWindowLink {
    std::vector<std::pair<int, void*>> shown;
    std::vector<UINT> posted;
    std::vector<std::pair<int, QString>> nodes;
    MainWindow() { theApp.SetMainWindowLink(this); }
    ~MainWindow() override { theApp.SetMainWindowLink(nullptr); }
    bool PostMessage(UINT message, WPARAM, LPARAM) override
    {
        posted.push_back(message);
        return true;
    }
    void AddResourceNode(int kind, const QString& text) override { nodes.emplace_back(kind, text); }
    LRESULT ShowElementProperties(int kind, CPageElement* e) override
    {
        shown.emplace_back(kind, e);
        return 0;
    }
    void RefreshElementProperties(int, CPageElement*) override {}
    void RefreshProperties() override {}
    bool ShowPropertiesPane() override { return true; }
    CPageElement* GetPropertiesElement() override { return nullptr; }
    int GetPropertiesKind() override { return 0; }
    void SaveProject() override {}
};

// A canvas that counts the repaints asked of it, keeps the last one's
// rectangle and does nothing else.
struct Canvas : CCanvasWindow {
    int invalidations = 0;
    CRect lastInvalidated;
    void InvalidateView(const CRect& r) override
    {
        ++invalidations;
        lastInvalidated = r;
    }
    void PlaceCanvas(const CRect&) override {}
    void ShowCanvas(bool) override {}
    void SetClockTimer(bool) override {}
    void PostZoomChanged() override {}
};

// An element of the kind with the page's next number for it, unselected,
// on the page's canvas.
inline CPageElement* addNumberedElement(CWorkArea& area, int kind, CRect rect)
{
    auto* e = new CPageElement;
    e->m_elementType = kind;
    e->m_elementID = area.m_elementTable.AllocateElementId(kind);
    e->m_rect = rect;
    area.m_elementTable.GetElementList().append(e);
    e->CreateElementWindow(&area);
    return e;
}

// An element of the kind with its default names and the given element
// name (what most kinds draw), on the page's canvas.
inline CPageElement* addNamedElement(CWorkArea& area, int kind, CRect rect, const QString& name)
{
    auto* e = new CPageElement;
    e->m_elementType = kind;
    e->InitDefaultNames();
    e->m_rect = rect;
    e->m_elementName = name;
    area.m_elementTable.GetElementList().append(e);
    e->CreateElementWindow(&area);
    return e;
}

// The whole page painted at module resolution.
inline const QImage& paintPage(CWorkArea& area)
{
    EXPECT_TRUE(area.PaintPage(area.m_rectCanvas));
    return area.PageImage();
}

} // namespace canvastesting
