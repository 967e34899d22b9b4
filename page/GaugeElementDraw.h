#pragma once
// The gauge kinds: Tachometer (styles 0 to 4), TPK Ring and RTC
// Tachometer, drawn on the page canvas once the element drawing has chosen
// the style (the kind's row and its conditions).
class CPageElement;
struct ElementDrawContext;

// 1 when the gauge was drawn; 0 when it was not, and the element then
// shows its frame and caption.
int DrawGaugeElement(CPageElement& element, const ElementDrawContext& context);
