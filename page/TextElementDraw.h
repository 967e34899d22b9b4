#pragma once
// The text of a text kind (String and Number Variable, Static String, Real
// Time Clock, Timer, PIP Title) drawn over the element's whole memory
// canvas; the element drawing then copies the canvas to the page with or
// without its key colour.
class CPageElement;
namespace fw::gfx {
class CDC;
}

// 1 when something was drawn.
int DrawTextElement(CPageElement& element, fw::gfx::CDC* memory);
