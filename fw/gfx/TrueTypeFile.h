#pragma once
// Whether a font file is one the module and the editor can use: an sfnt
// file (TrueType or OpenType outlines, or the first face of a collection)
// whose every table lies inside the file and which FreeType reads whole,
// every glyph included. FreeType itself opens many damaged files without
// complaint (it drops tables that run past the end, and reads glyphs past
// the end of their table as empty ones), so the table directory is checked
// here first.
#include <QString>

namespace fw::gfx {

// True when the file at `path` is such a font; otherwise false and, when
// `why` is given, the reason in a few words ("the file is empty", "its
// table "glyf" runs past the end of the file", ...).
bool CheckTrueTypeFile(const QString& path, QString* why = nullptr);

} // namespace fw::gfx
