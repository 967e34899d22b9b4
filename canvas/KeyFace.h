#pragma once
// The face of one key of a keyboard tool as it is painted into the page's
// background picture: a raised key with its label.
#include "fw/base/Geometry.h"

#include <QString>

#include <cstdint>

namespace fw::gfx {
class CDC;
}

// The label of a key code: the typed character of a character key ("Space"
// for the space bar), or the function key's name.
QString KeyFaceLabel(uint16_t code);
// Paints the key at `rect` (page pixels) with its label `fontHeight`
// pixels high; a number pad's keys are lighter.
void PaintKeyFace(fw::gfx::CDC& dc, const CRect& rect, uint16_t code, int fontHeight, bool numberPad);
