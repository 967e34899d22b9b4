#include "properties/VpOptionCache.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/PropertyGrid.h"
#include "project/CAddressTable.h"
#include "project/VpAddressForms.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// The six lists of the table, in this order.
constexpr int kListCount = 6;
constexpr int kGraphList = 5;
// A cell holding up to this many options of its own is told apart by its
// texts; one holding more (and no list made here) is filled as it is.
constexpr qsizetype kOwnOptions = 8;

struct ListIndex {
    bool keysMade = false;
    QHash<QString, const CAddress*> byKey; // the first record of each address part
    bool sortedMade = false;
    QStringList shown; // the records by address, in the form the project shows them
};

struct Made {
    QString key; // what the cell held, and the list added
    fw::COptionList options;
};

struct Cache {
    uint64_t revision = 0;
    int mode = -1;
    std::array<ListIndex, kListCount> lists;
    std::vector<Made> made;
};

const CAddressTable& table() { return theApp.m_projectManager.m_addressTable; }

// The cache for the table and the display mode as they are now.
Cache& cache()
{
    static Cache c;
    const uint64_t revision = table().Revision();
    const int mode = theApp.m_projectManager.g_VpDisplayMode;
    if (c.revision != revision || c.mode != mode) {
        c = Cache();
        c.revision = revision;
        c.mode = mode;
    }
    return c;
}

// Which list of the project's table it is; -1 for a list of no table of
// the project.
int slotOf(const QList<CAddress*>& list)
{
    const CAddressTable& t = table();
    const QList<CAddress*>* lists[kListCount] = {&t.GetN16List(),    &t.GetN32List(),    &t.GetN64List(),
                                                 &t.GetStringList(), &t.GetBitmapList(), &t.GetArrayList()};
    for (int i = 0; i < kListCount; ++i)
        if (lists[i] == &list)
            return i;
    return -1;
}

const QList<CAddress*>& listOfKind(VpKind kind)
{
    const CAddressTable& t = table();
    switch (kind) {
    case VpKind::String: return t.GetStringList();
    case VpKind::Number32: return t.GetN32List();
    case VpKind::Number64: return t.GetN64List();
    case VpKind::Number16: return t.GetN16List();
    case VpKind::Bitmap: return t.GetBitmapList();
    case VpKind::Graph: return t.GetArrayList();
    }
    return t.GetN16List();
}

// The records by address (equal addresses in list order), as shown.
QStringList shownByAddress(const QList<CAddress*>& list)
{
    std::vector<const CAddress*> sorted(list.begin(), list.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CAddress* a, const CAddress* b) { return a->GetAddress() < b->GetAddress(); });
    const bool area = theApp.m_projectManager.g_VpDisplayMode == kVpDisplayArea;
    QStringList shown;
    shown.reserve(qsizetype(sorted.size()));
    for (const CAddress* a : sorted)
        shown << (area ? a->GetDisplayName() : a->GetName());
    return shown;
}

const QStringList& shownOf(Cache& c, int slot, const QList<CAddress*>& list)
{
    ListIndex& index = c.lists[size_t(slot)];
    if (!index.sortedMade) {
        index.shown = shownByAddress(list);
        index.sortedMade = true;
    }
    return index.shown;
}

// What a cell holds, as a key: a list made here, or its own few texts;
// empty when it is neither.
QString heldKey(const Cache& c, const fw::COptionList& held)
{
    if (!held.texts.isEmpty())
        for (size_t i = 0; i < c.made.size(); ++i)
            if (!c.made[i].options.texts.isEmpty() && held.texts.isSharedWith(c.made[i].options.texts))
                return QStringLiteral("#") + QString::number(i);
    if (held.texts.size() <= kOwnOptions)
        return QStringLiteral("=") + held.texts.join(QChar(0x1F));
    return QString();
}

} // namespace

namespace vpoptions {

void AddVps(fw::CMFCPropertyGridProperty* property, const QList<CAddress*>& list)
{
    if (!property)
        return;
    const int slot = slotOf(list);
    if (slot < 0) {
        for (const QString& text : shownByAddress(list))
            property->AddOption(text);
        return;
    }
    Cache& c = cache();
    const QStringList& shown = shownOf(c, slot, list);
    const fw::COptionList& held = property->GetOptionList();
    QString key = heldKey(c, held);
    if (key.isEmpty()) {
        for (const QString& text : shown)
            property->AddOption(text);
        return;
    }
    key += QLatin1Char('|') + QString::number(slot);
    for (const Made& m : c.made)
        if (m.key == key) {
            property->SetOptions(m.options);
            return;
        }
    fw::COptionList options = held;
    for (const QString& text : shown)
        options.Add(text);
    c.made.push_back({key, options});
    property->SetOptions(options);
}

const CAddress* Find(const QList<CAddress*>& list, const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    const int slot = slotOf(list);
    const bool lower = slot == kGraphList;
    const QString key = lower ? text.left(8).toLower() : text.left(8);
    if (slot < 0) {
        for (const CAddress* r : list)
            if (QStringView(r->GetName()).left(8) == key)
                return r;
        return nullptr;
    }
    ListIndex& index = cache().lists[size_t(slot)];
    if (!index.keysMade) {
        index.byKey.reserve(list.size());
        for (const CAddress* r : list) {
            const QString k = r->GetName().left(8);
            if (!index.byKey.contains(k))
                index.byKey.insert(k, r);
        }
        index.keysMade = true;
    }
    return index.byKey.value(key, nullptr);
}

QString VpName(const QString& text)
{
    VpKind kind;
    if (!VpKindOfHexForm(text, &kind))
        return text;
    const CAddress* r = Find(listOfKind(kind), text);
    return r ? r->GetName() : text;
}

} // namespace vpoptions
