#pragma once
// The body of the element drawing for the text kinds (String Variable,
// Static String, Number Variable, Real Time Clock, Timer, pop-up title):
// the element's rectangle on the page canvas gets its background colour
// unless the background is transparent, then the element's text is drawn
// over it in the element's font, colour and alignment.
class CPageElement;
namespace fw::gfx {
class CDC;
}

// `dc` draws on the page canvas in page pixels; its clip is narrowed to
// the element's rectangle for the drawing and restored after.
void DrawTextElement(CPageElement& element, fw::gfx::CDC* dc);
