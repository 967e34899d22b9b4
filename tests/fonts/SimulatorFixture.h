#pragma once
// Hand-made glyph files for the font simulator's tests, laid out as the
// module's font files are: fixed cells, rows of whole bytes, the leftmost
// pixel in the top bit. Each glyph is a filled rectangle whose place the
// test knows.
#include "FontTestSupport.h"

#include "fonts/CFontSimulator.h"
#include "fw/gfx/CDC.h"
#include "fw/sys/ProgramFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

struct InkRect {
    int left, top, right, bottom; // inclusive
};

// A file of `cells` cells of `width` x `height` pixels; `ink` gives the
// rectangle of cell i, or false for an empty cell.
inline QByteArray glyphFile(int cells, int width, int height, const std::function<bool(int, InkRect*)>& ink)
{
    const int bpr = (width + 7) / 8;
    QByteArray data(cells * bpr * height, '\0');
    for (int i = 0; i < cells; ++i) {
        InkRect r{};
        if (!ink(i, &r))
            continue;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                data[(i * height + y) * bpr + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    return data;
}

// The same for fonts whose glyphs use the first rows of bigger cells: cell
// i is `cellBytes` long and its glyph rows are bytesPerRow(i) long.
inline QByteArray glyphFileIn(int cells, int cellBytes, int height, const std::function<int(int)>& bytesPerRow,
                              const std::function<bool(int, InkRect*)>& ink)
{
    QByteArray data(cells * cellBytes, '\0');
    for (int i = 0; i < cells; ++i) {
        InkRect r{};
        const int bpr = bytesPerRow(i);
        if (bpr <= 0 || !ink(i, &r))
            continue;
        for (int y = r.top; y <= r.bottom && y < height; ++y)
            for (int x = r.left; x <= r.right && x < bpr * 8; ++x)
                data[i * cellBytes + y * bpr + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    return data;
}

// The half-width test pattern: byte b inks columns b % 3 to b % 3 + w - 1
// of rows `top` to `bottom`; the space and 0 stay empty.
inline std::function<bool(int, InkRect*)> halfPattern(int w, int top, int bottom)
{
    return [=](int i, InkRect* r) {
        if (i == 0 || i == 0x20)
            return false;
        *r = {i % 3, top, i % 3 + w - 1, bottom};
        return true;
    };
}

// A white canvas with a simulator drawing black into it.
struct SimCanvas {
    explicit SimCanvas(int w = 200, int h = 60) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
    }
    // Bounding box of the drawn pixels; left > right when none.
    InkRect inkBox() const
    {
        InkRect r{image.width(), image.height(), -1, -1};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x);
                    r.bottom = std::max(r.bottom, y);
                }
        return r;
    }
    bool inked(int x, int y) const { return image.pixel(x, y) != qRgb(255, 255, 255); }
    int count() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += inked(x, y) ? 1 : 0;
        return n;
    }
    void clear() { image.fill(Qt::white); }
    QImage image;
};

inline void PrintTo(const InkRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
inline bool operator==(const InkRect& a, const InkRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A project with module, system and user fonts made of test patterns.
struct SimulatorFonts : FontProject {
    SimulatorFonts()
    {
        fw::SetProgramFolder(dir.path() + QStringLiteral("bin/"));
        fonts.FillSystemFonts();
        fonts.FillModuleFonts();
        fonts.FillUserFontSlots();
        fonts.FillExtFontSlots();
    }
    ~SimulatorFonts() { fw::SetProgramFolder(QString()); }

    void programFile(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(testsupport::writeFile(programFolder() + name, bytes));
    }
    void projectFile(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(testsupport::writeFile(fontFolder() + name, bytes));
    }
    // Gives a module slot a font file of the program font folder.
    void module(uint16_t id, const QString& name, const QByteArray& bytes)
    {
        programFile(name + QStringLiteral(".bin"), bytes);
        fonts.AssignModuleFont(id, name);
    }
    void load()
    {
        fonts.ClearFontData();
        fonts.LoadFontData();
        fonts.CheckExtFontFiles();
    }
    void draw(CFontSimulator& sim, const QByteArray& text, int alignment, int trimmed, CRect box = CRect(0, 0, 200, 60))
    {
        fw::gfx::CDC dc(canvas.image);
        sim.DrawString(text.constData(), static_cast<int>(text.size()), box, alignment, &dc, trimmed);
    }
    SimCanvas canvas;
};
