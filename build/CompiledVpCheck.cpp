#include "build/CompiledVpCheck.h"

#include "app/core/CCorvaneApp.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "project/ProjectTexts.h"
#include "project/VpAddressForms.h"

namespace {

// The check being made on this thread (the compile runs on one).
thread_local CompiledVpCheck* t_current = nullptr;

// The element kind's name: its type name, or its Chinese caption in the
// Chinese language.
QString kindName(int kind)
{
    const ElementKindInfo* info = FindElementKind(kind);
    if (!info)
        return QString::number(kind);
    if (theApp.m_editorState.m_nLanguage == 1 && info->captionZh)
        return QString::fromUtf8(info->captionZh);
    return QString::fromLatin1(info->typeName);
}

} // namespace

CompiledVpCheck::CompiledVpCheck(const CPageElement& element, uint16_t page)
    : m_kind(element.m_elementType), m_id(element.m_elementID), m_page(page), m_outer(t_current)
{
    t_current = this;
}

CompiledVpCheck::~CompiledVpCheck()
{
    t_current = m_outer;
    for (const QString& vp : m_noted) {
        const VpPlace place = PlaceOfVp(vp);
        const int text = place == VpPlace::NoArea ? OutputText::CompiledVpInNoArea : OutputText::CompiledVpOffStep;
        theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(text),
                                           {QString::number(m_page), kindName(m_kind), QString::number(m_id), vp}));
    }
}

void CompiledVpCheck::Note(const QString& address)
{
    CompiledVpCheck* check = t_current;
    if (!check || check->m_noted.contains(address))
        return;
    const VpPlace place = PlaceOfVp(address);
    if (place == VpPlace::NoArea || place == VpPlace::OffStep)
        check->m_noted << address;
}
