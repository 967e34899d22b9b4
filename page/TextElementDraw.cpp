// Until the font simulator draws element texts as the module shows them,
// the text is written in "Arial" at the element's font size and colour,
// from the top-left corner.
#include "page/TextElementDraw.h"

#include "fw/gfx/CDC.h"
#include "page/CPageElement.h"

#include <QFont>

int DrawTextElement(CPageElement& element, fw::gfx::CDC* memory)
{
    if (!memory)
        return 0;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(element.m_nFontSize > 0 ? element.m_nFontSize : 24);
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter& p = memory->Painter();
    p.save();
    p.setFont(font);
    p.setPen(fw::gfx::ToQColor(element.m_FontColor));
    const QImage& target = memory->Target();
    p.drawText(QRect(0, 0, target.width(), target.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               element.m_elementName);
    p.restore();
    return 1;
}
