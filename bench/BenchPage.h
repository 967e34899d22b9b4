#pragma once
// What the page benchmarks share: a screen of a set size, a canvas and a
// main window that do nothing with what they are told, and the main of a
// benchmark program that paints offscreen.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace benchpage {

// The page services of a screen of the given size.
struct Screen : CPageServices {
    int w, h;
    Screen(int width, int height) : w(width), h(height) {}
    int ScreenWidth() const override { return w; }
    int ScreenHeight() const override { return h; }
};

struct Canvas : CCanvasWindow {
    void InvalidateView(const CRect&) override {}
    void PlaceCanvas(const CRect&) override {}
    void ShowCanvas(bool) override {}
    void SetClockTimer(bool) override {}
    void PostZoomChanged() override {}
};

struct MainWindow : CMainWindowLink {
    bool PostMessage(UINT, WPARAM, LPARAM) override { return true; }
    LRESULT ShowElementProperties(int, CPageElement*) override { return 0; }
    void RefreshElementProperties(int, CPageElement*) override {}
    void RefreshProperties() override {}
    bool ShowPropertiesPane() override { return true; }
    CPageElement* GetPropertiesElement() override { return nullptr; }
    int GetPropertiesKind() override { return 0; }
    void SaveProject() override {}
};

// Runs the benchmarks named on the command line under a GUI application
// (a QApplication where they show widgets) on the offscreen platform
// (unless another one is set).
template <typename Application = QGuiApplication>
int RunOffscreen(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchpage
