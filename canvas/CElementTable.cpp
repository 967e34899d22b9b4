/*
 * Holds the elements and page functions of a page, hands out their identifiers and enforces how
 * many of each kind may exist. The table kGroups ties a kind to an identifier factory, called a
 * slot, and to the limit checked on loading, with the touch-key family sharing one entry. Adding
 * goes through CanAddElement and AllocateElementId, which ask the project configuration for the
 * limit. Serialize stores the lists and then the factories its version knows, and after a good
 * load checkLoaded refuses a page with wrong or too many elements. The table owns its elements and
 * functions; the order of the element list is the stacking order, with the top at the end.
 */
#include "canvas/CElementTable.h"

#include "app/core/TextTable.h"

#include "canvas/SpareObjectList.h"
#include "page/CPageServices.h"
#include "project/CProjectConfig.h"

VQ_IMPLEMENT_SERIAL(CElementTable, 0)

namespace {

struct KindGroup {
    int kind;    // the kind, or 100 for the touch-key family
    int slot;    // identifier factory
    int highest; // the largest limit any configuration gives
};

// The touch-key family (100, 128-134, 136) shares slot 0 and its limit.
constexpr int kFamilySlot = 0;
// The slot numbers also set the order of the factories in a page file and the versions that hold
// them (see slotIsStored), so they cannot be renumbered freely. No kind here uses slot 9.
constexpr KindGroup kGroups[] = {
    {kTypeTouchKey, kFamilySlot, 512},
    {kTypeStringVariable, 1, 512},
    {kTypeNumberVariable, 2, 512},
    {kTypeAnimation, 3, 512},
    {kTypeRealTimeClock, 4, 512},
    {kTypeStaticIcon, 5, 512},
    {kTypeStaticString, 6, 512},
    {kTypeBitmap, 7, 512},
    {kTypeGraph, 8, 512},
    {kTypeProgressBar, 10, 512},
    {kTypeIndexedIcon, 11, 512},
    {kTypeDecimalIcon, 12, 512},
    {kTypeVirtualKey, 13, 512},
    {kTypeTimer, 14, 512},
    {kTypeDrawPad, 15, 512},
    {kTypeBitIcon, 16, 512},
    {kTypeQrCode, 17, 512},
    {kTypeTachometer, 18, 64},
    {kTypeRtcTachometer, 19, 8},
};

// Kinds a page holds only a few of, on top of the family limit.
struct FewKind {
    int kind;
    int most;
};
constexpr FewKind kFewKinds[] = {{kTypeTpkDrag, 1}, {kTypeTpkSlider2, 2}, {kTypeTpkRing2, 1}};

// The result points into kGroups, so two kinds of one group give the same pointer, and checkLoaded
// uses it as a key. Null means a kind with neither slot nor limit.
const KindGroup* groupOf(int kind)
{
    if (IsTouchKeyFamily(kind))
        kind = kTypeTouchKey;
    for (const KindGroup& g : kGroups)
        if (g.kind == kind)
            return &g;
    return nullptr;
}

// Which factories a page file holds, by the project's version.
bool slotIsStored(int slot, uint32_t v)
{
    // Under version 300, slots 0 to 13 are stored and later ones are not; under 282 only 0 to 9.
    // Changing a bound shifts everything read after it in files of that version.
    if (slot <= 9)
        return true;
    if (slot == 10)
        return v > 282;
    if (slot <= 13)
        return v > 299;
    if (slot <= 17)
        return v > 323;
    return v >= 2017108;
}

bool matchesFilter(const CPageElement* e, int filterCode)
{
    // Code 2 matches all elements and 1 none; the touch-key kind stands for its whole family, and
    // other codes match that one kind.
    switch (filterCode) {
    case 2: return true;
    case 1: return false;
    case kTypeTouchKey: return IsTouchKeyFamily(e->m_elementType);
    default: return e->m_elementType == filterCode;
    }
}

QString kindText(int kind)
{
    const QString name = CPageElement::GetTypeName(kind);
    return name.isEmpty() ? OutputTextOf(OutputText::KindNumbered, {QString::number(kind)})
                          : OutputTextOf(OutputText::KindNamed, {name, QString::number(kind)});
}

} // namespace

CElementTable::CElementTable() { Clear(); }

// Clear leaves the page functions alone, so they are deleted here.
CElementTable::~CElementTable()
{
    Clear();
    qDeleteAll(m_pageFunctions);
}

void CElementTable::Clear()
{
    qDeleteAll(m_elements);
    m_elements.clear();
    for (CSequenceFactory& f : m_idFactories)
        f.Reset();
}

// Exchanges the lists without deleting or copying an element. The factories go along, so that the
// identifiers in use stay with the elements that use them.
void CElementTable::Swap(CElementTable& other)
{
    m_idFactories.swap(other.m_idFactories);
    m_elements.swap(other.m_elements);
    m_pageFunctions.swap(other.m_pageFunctions);
}

int CElementTable::SlotOfKind(int kind)
{
    const KindGroup* g = groupOf(kind);
    return g ? g->slot : -1;
}

int CElementTable::LimitOfKind(int kind)
{
    return groupOf(kind) ? CProjectConfig::GetElementLimit(kind) : -1;
}

// 0 counts all elements. Other values match the exact kind, so the touch-key kind does not count
// its family. Pop-up children hang on their owners and are not counted.
int CElementTable::CountElements(int kind) const
{
    if (kind == 0)
        return static_cast<int>(m_elements.size());
    int n = 0;
    for (const CPageElement* e : m_elements)
        if (e->m_elementType == kind)
            ++n;
    return n;
}

bool CElementTable::CanAddElement(int kind) const
{
    if (IsTouchKeyFamily(kind)) {
        int family = 0;
        for (const CPageElement* e : m_elements)
            if (IsTouchKeyFamily(e->m_elementType))
                ++family;
        if (family >= LimitOfKind(kTypeTouchKey))
            return false;
        // These kinds need room under both limits: with two kTypeTpkSlider2 present a third is
        // refused, however few keys the page has.
        for (const FewKind& few : kFewKinds)
            if (kind == few.kind && CountElements(kind) >= few.most)
                return false;
        return true;
    }
    const int limit = LimitOfKind(kind);
    // A kind without a group has limit -1 and is allowed here; AllocateElementId refuses it by its
    // missing slot.
    return limit < 0 || CountElements(kind) < limit;
}

int CElementTable::AllocateElementId(int kind)
{
    // Checked first, so that a refusal uses up no number. The check counts elements already in the
    // list, so each new element should be added before the next call.
    if (!CanAddElement(kind))
        return -1;
    const int slot = SlotOfKind(kind);
    if (slot < 0)
        return -1;
    return Factory(slot).ProduceSequenceID();
}

int CElementTable::ReleaseElementId(int kind, int id)
{
    const int slot = SlotOfKind(kind);
    if (slot >= 0)
        Factory(slot).ReleaseID(id);
    return 1;
}

// Takes id and kind in the reverse order of ReleaseElementId. Both are int, so a swapped call
// still compiles.
void CElementTable::ReserveElementId(int id, int kind)
{
    const int slot = SlotOfKind(kind);
    if (slot >= 0)
        Factory(slot).RemoveReleased(id);
}

int CElementTable::GetSelectedCount() const
{
    int n = 0;
    for (const CPageElement* e : m_elements)
        if (e->m_bSelected)
            ++n;
    return n;
}

CPageElement* CElementTable::GetFirstSelected() const
{
    for (CPageElement* e : m_elements)
        if (e->m_bSelected)
            return e;
    return nullptr;
}

int CElementTable::AddPageFunction()
{
    // A number taken here stays taken even when it is refused.
    const int id = Factory(kPageFunctionSlot).ProduceSequenceID();
    if (id < 0 || id >= kMaxPageFunctions)
        return -1;
    auto* function = new CPageEvent;
    function->m_nEventId = id;
    function->m_strName = QStringLiteral("Function%1").arg(id);
    m_pageFunctions.append(function);
    return id;
}

CPageEvent* CElementTable::FindPageFunction(int id) const
{
    for (CPageEvent* f : m_pageFunctions)
        if (f->m_nEventId == id)
            return f;
    return nullptr;
}

int CElementTable::RemovePageFunction(int id)
{
    CPageEvent* f = FindPageFunction(id);
    if (!f)
        return 0;
    // Taken off the list before it is deleted, so the list holds no dangling pointer.
    m_pageFunctions.removeOne(f);
    delete f;
    Factory(kPageFunctionSlot).ReleaseID(id);
    return 1;
}

void CElementTable::MoveToTop(CPageElement* element)
{
    // removeOne also serves as the test for membership: an element of another table changes
    // nothing and does not mark the project modified.
    if (!element || !m_elements.removeOne(element))
        return;
    m_elements.append(element);
    NoteProjectModified();
}

void CElementTable::MoveToBottom(CPageElement* element)
{
    if (!element || !m_elements.removeOne(element))
        return;
    m_elements.prepend(element);
    NoteProjectModified();
}

void CElementTable::ShowElementVisible(CPageElement* element, bool show)
{
    if (!element)
        return;
    element->m_bVisible = show ? 1 : 0;
    // The children follow only while their owner is selected; otherwise their flags stay as they
    // are.
    if (!element->HasPipChildren() || !element->m_bSelected)
        return;
    if (CPageElement* w = element->PipWindow())
        w->m_bVisible = show ? 1 : 0;
    if (CPageElement* t = element->PipTitle())
        t->m_bVisible = t->m_uValue == 2 ? 0 : (show ? 1 : 0); // a menu has no title
    if (CPageElement* tip = element->PipTip())
        tip->m_bVisible = tip->m_uValue == 5 && show ? 1 : 0; // only the Chinese keyboard's
}

void CElementTable::ShowOnlyKind(int filterCode)
{
    // Sets the flag of every element, so a new filter replaces the last one and does not add to
    // it. HideKind does the same and thereby shows kinds hidden before.
    for (CPageElement* e : m_elements)
        ShowElementVisible(e, matchesFilter(e, filterCode));
}

void CElementTable::HideKind(int filterCode)
{
    for (CPageElement* e : m_elements)
        ShowElementVisible(e, !matchesFilter(e, filterCode));
}

void CElementTable::Serialize(CArchive& ar)
{
    const auto v = static_cast<uint32_t>(ar.GetVersion());
    // Reading and writing run through the same calls, so their order is the file format and must
    // not change.
    SerializeObjectList(ar, m_elements);
    SerializeObjectList(ar, m_pageFunctions);
    SerializeSpareList(ar, OutputText::FirstSpareListOfElements);
    SerializeSpareList(ar, OutputText::SecondSpareListOfElements);
    // The factories a version does not know are neither written nor read,
    // so that a table stored under a version reads back under it.
    for (int slot = 0; slot < kFactoryCount; ++slot)
        if (slotIsStored(slot, v))
            Factory(slot).Serialize(ar);
    // Runs last and only on a sound archive, so that the first error is not covered by one about
    // half-read lists.
    if (ar.IsLoading() && ar.IsOk())
        checkLoaded(ar);
}

void CElementTable::checkLoaded(CArchive& ar) const
{
    QHash<const KindGroup*, int> groupCounts;
    QHash<int, int> kindCounts;
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        const CPageElement* e = m_elements[i];
        if (!IsPageElementKind(e->m_elementType)) {
            ar.SetError(OutputTextOf(OutputText::ElementKindUnknown,
                                     {QString::number(i + 1), QString::number(e->m_elementType)}));
            return;
        }
        // A missing child is accepted and appears as 0 in the message; only one of the wrong kind
        // is an error.
        if (e->m_bPIPAlive == 1) {
            const CPageElement* title = e->PipTitle();
            const CPageElement* window = e->PipWindow();
            if ((title && title->m_elementType != kTypePipTitle) || (window && window->m_elementType != kTypePipWindow)) {
                ar.SetError(OutputTextOf(OutputText::PopUpChildrenOfWrongKinds,
                                         {QString::number(i + 1), kindText(e->m_elementType),
                                          QString::number(e->m_elementID),
                                          QString::number(title ? title->m_elementType : 0),
                                          QString::number(window ? window->m_elementType : 0)}));
                return;
            }
        }
        // Family members add up under one key: 300 plain touch keys and 213 others of the family
        // make 513 and break the limit of 512. Kinds without a group gather under the null key,
        // which the loop below skips.
        ++groupCounts[groupOf(e->m_elementType)];
        ++kindCounts[e->m_elementType];
    }
    for (auto it = groupCounts.cbegin(); it != groupCounts.cend(); ++it) {
        // Compared with the highest limit of any configuration, not with the present one that
        // LimitOfKind gives.
        if (it.key() && it.value() > it.key()->highest) {
            const QString what = it.key()->kind == kTypeTouchKey
                                     ? UiTexts().Output(OutputText::TouchKeyFamilyElements)
                                     : OutputTextOf(OutputText::ElementsOfKind, {kindText(it.key()->kind)});
            ar.SetError(OutputTextOf(OutputText::PageHoldsTooMany,
                                     {QString::number(it.value()), what, QString::number(it.key()->highest)}));
            return;
        }
    }
    for (const FewKind& few : kFewKinds) {
        const int n = kindCounts.value(few.kind);
        if (n > few.most) {
            ar.SetError(OutputTextOf(OutputText::PageHoldsTooMany,
                                     {QString::number(n), OutputTextOf(OutputText::ElementsOfKind, {kindText(few.kind)}),
                                      QString::number(few.most)}));
            return;
        }
    }
}
