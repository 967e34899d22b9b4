#pragma once
// What the page benchmarks share: a screen of a set size (with icon
// pictures or without), a canvas and a main window that do nothing with
// what they are told, and the main of a benchmark program that paints
// offscreen.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "page/CPageServices.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace benchpage {

// The page services of a screen of the given size.
struct Screen : CPageServices {
    int w, h;
    Screen(int width, int height) : w(width), h(height) {}
    int ScreenWidth() const override { return w; }
    int ScreenHeight() const override { return h; }
};

// The screen, and `count` icon pictures "DI%04d" of `iconSize` in a
// temporary folder, each of its own colours.
struct IconScreen : Screen {
    QTemporaryDir dir;
    IconScreen(int width, int height, int count, QSize iconSize = QSize(48, 32)) : Screen(width, height)
    {
        QDir(dir.path()).mkpath(QStringLiteral("Icons"));
        for (int id = 0; id < count; ++id) {
            QImage icon(iconSize, QImage::Format_RGB32);
            for (int y = 0; y < icon.height(); ++y)
                for (int x = 0; x < icon.width(); ++x)
                    icon.setPixel(x, y, qRgb(x * 5 + id * 13, y * 7 + id * 3, (x ^ y) * 4 + id));
            icon.save(IconFile(id), "BMP");
        }
    }
    QString IconFile(int id) const { return GetIconsDir() + QString::asprintf("DI%04d.bmp", id); }
    // The folder and the names are kept, as the project keeps its icon
    // table's.
    QString GetIconsDir() const override { return iconsDir; }
    QString GetIconFileName(const QString& name) const override
    {
        if (!name.startsWith(QLatin1String("DI")))
            return QString();
        return name.size() == 6 ? name : name.left(6);
    }
    int GetIconIdByName(const QString&, const QString& icon) const override
    {
        return icon.startsWith(QLatin1String("DI")) ? icon.mid(2, 4).toInt() : -1;
    }
    QString GetIconFileNameById(int id) const override
    {
        if (id >= 0 && id < int(names.size()))
            return names[size_t(id)];
        return QString::asprintf("DI%04d", id);
    }

private:
    const QString iconsDir = dir.path() + QStringLiteral("/Icons/");
    const std::vector<QString> names = [] {
        std::vector<QString> n;
        for (int id = 0; id < 10000; ++id)
            n.push_back(QString::asprintf("DI%04d", id));
        return n;
    }();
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
