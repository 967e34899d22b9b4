#pragma once
// The Progress Bar preview: a gradient bar cut into segments, an icon that
// slides along the element, or a row of icons that fills it, drawn over
// what the page shows under the element.
#include "fw/base/Geometry.h"

#include <QString>

#include <cstdint>

namespace fw::gfx {
class CDC;
}

using COLORREF = uint32_t; // 0x00BBGGRR

struct ProgressBarParams {
    int maximum = 0;
    int minimum = 0;
    int value = 0;
    int segmentLength = 0;
    int gapLength = 0; // 0 or less: no gaps
    int flag = 0;
    int style = 0; // mode x 4 + direction, 0 to 11
    COLORREF colorA = 0;
    COLORREF colorB = 0;
    COLORREF gapColor = 0;
    COLORREF pageBkgColor = 0;
    CRect rect; // the element; its width and height size the bar
    QString bkgImagePath;
    QString iconPath;
};

// Styles: Color Mode 0..3, Icon Mode 4..7, Fill Icon Mode 8..11, each
// L->R, R->L, Up->Dn, Dn->Up.
// Draws into `target` (0, 0, W, H); 0 for a null context, else 1.
int DrawProgressBar(fw::gfx::CDC* dc, const ProgressBarParams& params, const CRect& target);
// The picture file copied 1:1 at (x, y); 0 when the file does not exist.
int DrawBitmapFile(fw::gfx::CDC* dc, const QString& path, int x, int y);
