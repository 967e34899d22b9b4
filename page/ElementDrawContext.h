#pragma once
// What the element drawing has prepared for the kind-specific drawings of
// one element: the page canvas, the element's memory canvas, the page's
// background picture and the colours.
#include <QString>

#include <cstdint>

namespace fw::gfx {
class CDC;
}
class QImage;

struct ElementDrawContext {
    fw::gfx::CDC* page = nullptr;   // page canvas, page pixels
    fw::gfx::CDC* memory = nullptr; // element-size canvas, filled with the key colour
    QImage* memoryImage = nullptr;  // the pixels of `memory`
    uint32_t keyColor = 0;          // m_BkgColor, COLORREF
    QString bkgImagePath;           // the page's background picture
    uint32_t pageBkgColor = 0;      // the page's background colour
};
