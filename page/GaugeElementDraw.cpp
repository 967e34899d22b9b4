// The gauge kinds go to the element's own gauge drawing, which draws on
// the page canvas through its own memory canvas.
#include "page/GaugeElementDraw.h"

#include "page/CPageElement.h"
#include "page/ElementDrawContext.h"

int DrawGaugeElement(CPageElement& element, const ElementDrawContext& context)
{
    return element.DrawGauge(context.page);
}
