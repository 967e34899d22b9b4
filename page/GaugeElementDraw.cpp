// Gauges are not drawn yet: every gauge shows its frame and caption.
#include "page/GaugeElementDraw.h"

#include "page/ElementDrawContext.h"

int DrawGaugeElement(CPageElement& /*element*/, const ElementDrawContext& /*context*/) { return 0; }
