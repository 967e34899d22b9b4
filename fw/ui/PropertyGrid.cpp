/*
 * Keeps a tree of typed properties and takes a user's edit through it: ParseValue turns typed text
 * into a value, and CommitValue stores that through SetValue and runs the change handler when the
 * value differs. The grid and the groups own their children, while the pointers back to parent,
 * grid and view are plain ones. Changes of structure or look go to the view, if one is set,
 * through NotifyStructureChanged and NotifyRedraw. The count m_nNotifying decides whether removed
 * properties and handed-over tasks are dealt with at once or kept until the outermost commit ends.
 */
#include "fw/ui/PropertyGrid.h"

#include "fw/ui/PropertyGridView.h"

#include <algorithm>

namespace fw {

CMFCPropertyGridProperty::CMFCPropertyGridProperty(const QString& groupName, DWORD_PTR data, bool valueList)
    : m_bGroup(true), m_bValueList(valueList), m_strName(groupName), m_dwData(data)
{
}

CMFCPropertyGridProperty::CMFCPropertyGridProperty(const QString& name, const QVariant& value,
                                                   const QString& description, DWORD_PTR data)
    : m_value(value), m_original(value), m_strName(name), m_strDescription(description), m_dwData(data)
{
}

CMFCPropertyGridProperty::~CMFCPropertyGridProperty() = default;

void CMFCPropertyGridProperty::SetName(const QString& name, bool redraw)
{
    m_strName = name;
    if (redraw)
        Redraw();
}

bool CMFCPropertyGridProperty::SetValue(const QVariant& value)
{
    // Conversion works on a copy, so a failed one leaves m_value untouched. Text "12" given to an
    // int property is stored as the int 12. An invalid value skips the conversion and is stored as
    // it is, and the property then has no type until the next value brings one.
    QVariant v = value;
    if (m_value.isValid() && value.isValid() && v.metaType() != m_value.metaType()) {
        if (!v.convert(m_value.metaType()))
            return false;
    }
    m_value = v;
    Redraw();
    return true;
}

void CMFCPropertyGridProperty::SetOriginalValue(const QVariant& value) { m_original = value; }

void CMFCPropertyGridProperty::ResetOriginalValue()
{
    // Assigned directly rather than through SetValue, as both are already the property's own
    // values; the change handler does not run.
    m_value = m_original;
    Redraw();
}

// A group never counts as modified, not even a value list whose sub-items are.
bool CMFCPropertyGridProperty::IsModified() const { return !m_bGroup && m_value != m_original; }

bool COptionList::Add(const QString& option, bool noDuplicates)
{
    if (noDuplicates && index.contains(option))
        return false;
    // The size before the append is the position the new text will get, so the insert must come
    // first. With duplicates allowed, the index keeps the position of the last one added.
    index.insert(option, static_cast<int>(texts.size()));
    texts.append(option);
    return true;
}

bool CMFCPropertyGridProperty::AddOption(const QString& option, bool noDuplicates)
{
    return m_options.Add(option, noDuplicates);
}

void CMFCPropertyGridProperty::RemoveAllOptions()
{
    // Let go of a shared list rather than clear it (which would keep its
    // room).
    m_options = COptionList();
}

QString CMFCPropertyGridProperty::GetOption(int index) const
{
    return index >= 0 && index < m_options.texts.size() ? m_options.texts[index] : QString();
}

// Switching the spin off also resets its range to 0..0, which GetTakenRange then reports when no
// rule gives a range.
void CMFCPropertyGridProperty::EnableSpinControl(bool enable, int min, int max)
{
    m_bSpin = enable;
    m_nMinSpin = enable ? min : 0;
    m_nMaxSpin = enable ? max : 0;
}

void CMFCPropertyGridProperty::Enable(bool enable)
{
    m_bEnabled = enable;
    Redraw();
}

void CMFCPropertyGridProperty::Show(bool show, bool adjustLayout)
{
    if (m_bVisible == show)
        return;
    m_bVisible = show;
    // A row shown or hidden by a change handler is seen so at once: nothing
    // lays the grid out again after the handler, as the show of a grid does
    // after its loader.
    if (m_pOwner && (adjustLayout || m_pOwner->IsNotifying()))
        m_pOwner->NotifyStructureChanged();
}

void CMFCPropertyGridProperty::Expand(bool expand)
{
    m_bExpanded = expand;
    if (m_pOwner)
        m_pOwner->NotifyStructureChanged();
}

// Ownership passes only when this returns true; after false the caller still holds the property.
// The whole subtree gets this group's grid, which is null while the group itself is in none;
// AddProperty hands it down later.
bool CMFCPropertyGridProperty::AddSubItem(CMFCPropertyGridProperty* property)
{
    if (!property || !m_bGroup)
        return false;
    property->m_pParent = this;
    property->setOwner(m_pOwner);
    m_children.emplace_back(property);
    if (m_pOwner)
        m_pOwner->NotifyStructureChanged();
    return true;
}

bool CMFCPropertyGridProperty::RemoveSubItem(CMFCPropertyGridProperty* property)
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [property](const auto& c) { return c.get() == property; });
    if (!property || it == m_children.end())
        return false;
    // Taken out of its slot before the erase, which would otherwise delete the property while it
    // is still needed below.
    std::unique_ptr<CMFCPropertyGridProperty> taken = std::move(*it);
    m_children.erase(it);
    // Read before the subtree is cut loose. Clearing the owner first means that a property kept by
    // Retire no longer reaches the view when a handler changes it. Without a grid, `taken` deletes
    // the property on return.
    CMFCPropertyGridCtrl* owner = m_pOwner;
    taken->m_pParent = nullptr;
    taken->setOwner(nullptr);
    if (owner) {
        owner->Retire(std::move(taken));
        owner->NotifyStructureChanged();
    }
    return true;
}

CMFCPropertyGridProperty* CMFCPropertyGridProperty::GetSubItem(int index) const
{
    return index >= 0 && index < static_cast<int>(m_children.size()) ? m_children[index].get() : nullptr;
}

// Recurses so that every property of a subtree names the same grid; a sub-item left with an old
// pointer would notify the wrong one.
void CMFCPropertyGridProperty::setOwner(CMFCPropertyGridCtrl* owner)
{
    m_pOwner = owner;
    for (auto& c : m_children)
        c->setOwner(owner);
}

QString CMFCPropertyGridProperty::FormatProperty() const
{
    // Tested before the plain group, since a value list is a group too. Sub-items showing 10 and
    // 20 give "10, 20", hidden ones included.
    if (m_bValueList) {
        QStringList parts;
        for (const auto& c : m_children)
            parts << c->FormatProperty();
        return parts.join(QStringLiteral(", "));
    }
    if (m_bGroup)
        return QString();
    // QVariant would write "true" and "false"; ParseValue takes back just the capitalised words
    // used here.
    if (m_value.metaType().id() == QMetaType::Bool)
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return m_value.toString();
}

void CMFCPropertyGridProperty::GetTakenRange(qlonglong* min, qlonglong* max) const
{
    qlonglong low = 0, high = 0;
    // A rule that returns false, or gives a minimum above its maximum, is passed over for the
    // spin's range.
    if (m_takenRange && m_takenRange(&low, &high) && low <= high) {
        *min = low;
        *max = high;
        return;
    }
    *min = m_nMinSpin;
    *max = m_nMaxSpin;
}

bool CMFCPropertyGridProperty::ParseValue(const QString& text, QVariant* value) const
{
    // A text property, or one without a valid value, takes the text as typed. For the other types
    // `*value` is written only once the text has parsed, so a refused text leaves the caller's
    // variant alone.
    QVariant v(text);
    if (m_value.isValid() && m_value.metaType().id() != QMetaType::QString) {
        bool ok = false;
        // Digits of any script are the digits they are.
        const QString whole = AsciiDigits(text);
        switch (m_value.metaType().id()) {
        case QMetaType::Int: v = whole.toInt(&ok); break;
        case QMetaType::UInt: v = whole.toUInt(&ok); break;
        case QMetaType::LongLong: v = whole.toLongLong(&ok); break;
        case QMetaType::ULongLong: v = whole.toULongLong(&ok); break;
        case QMetaType::Short: {
            // Parsed as an int and then checked, because the cast alone would wrap: 40000 would
            // become -25536. Here `ok` turns false and the cast result is dropped.
            const int n = whole.toInt(&ok);
            ok = ok && n >= -32768 && n <= 32767;
            v = QVariant::fromValue<short>(static_cast<short>(n));
            break;
        }
        case QMetaType::UShort: {
            const uint n = whole.toUInt(&ok);
            ok = ok && n <= 65535;
            v = QVariant::fromValue<ushort>(static_cast<ushort>(n));
            break;
        }
        case QMetaType::Double: v = text.trimmed().toDouble(&ok); break;
        case QMetaType::Float: v = text.trimmed().toFloat(&ok); break;
        case QMetaType::Bool: {
            const QString t = text.trimmed();
            ok = t == QLatin1String("True") || t == QLatin1String("False");
            v = t == QLatin1String("True");
            break;
        }
        default: ok = v.convert(m_value.metaType()); break;
        }
        if (!ok)
            return false;
    }
    *value = v;
    return true;
}

QWidget* CMFCPropertyGridProperty::CreateInPlaceEdit(CPropertyGridView* view, QWidget* parent)
{
    return CreateDefaultEditor(this, view, parent);
}

void CMFCPropertyGridProperty::Redraw()
{
    if (m_pOwner)
        m_pOwner->NotifyRedraw(this);
}

// ---- Colour ----

CMFCPropertyGridColorProperty::CMFCPropertyGridColorProperty(const QString& name, COLORREF_T colour, void* palette,
                                                             const QString& description, DWORD_PTR data)
    : CMFCPropertyGridProperty(name, QVariant::fromValue<uint>(colour), description, data)
{
    (void)palette; // the pop-up always offers its own palette
}

COLORREF_T CMFCPropertyGridColorProperty::GetColor() const { return m_value.toUInt(); }

void CMFCPropertyGridColorProperty::SetColor(COLORREF_T colour) { SetValue(QVariant::fromValue<uint>(colour)); }

void CMFCPropertyGridColorProperty::EnableOtherButton(const QString& text, bool standardDialog, bool)
{
    m_strOther = text;
    m_bStandardDialog = standardDialog;
}

// The colour is stored even when the button is disabled, as GetShownColor still needs it for the
// automatic value.
void CMFCPropertyGridColorProperty::EnableAutomaticButton(const QString& text, COLORREF_T automatic, bool enable)
{
    m_strAuto = enable ? text : QString();
    m_automatic = automatic;
}

COLORREF_T CMFCPropertyGridColorProperty::GetShownColor() const
{
    const COLORREF_T c = GetColor();
    return c == kAutomatic ? m_automatic : c;
}

// Reads what FormatColourTriple writes, red in the lowest byte: "255, 128, 0" gives 255 + 128 *
// 256 = 33023, or 0x000080FF. The top byte stays 0, so typed text cannot produce kAutomatic.
bool CMFCPropertyGridColorProperty::ParseValue(const QString& text, QVariant* value) const
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    uint rgb[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toUInt(&ok);
        if (!ok || rgb[i] > 255)
            return false;
    }
    *value = QVariant::fromValue<uint>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
    return true;
}

QString FormatColourTriple(COLORREF_T colour)
{
    return QStringLiteral("%1, %2, %3").arg(colour & 0xFF).arg((colour >> 8) & 0xFF).arg((colour >> 16) & 0xFF);
}

// ---- Grid ----

CMFCPropertyGridCtrl::CMFCPropertyGridCtrl(int controlId) : m_nId(controlId) {}

// The view holds a plain pointer to the grid, so it is told to let go while the properties still
// exist; they are destroyed after this body.
CMFCPropertyGridCtrl::~CMFCPropertyGridCtrl()
{
    if (m_pView)
        m_pView->DetachGrid(this);
}

// Returns the index of the new property, or -1 for null. The two flags are ignored: the view is
// told each time.
int CMFCPropertyGridCtrl::AddProperty(CMFCPropertyGridProperty* property, bool, bool)
{
    if (!property)
        return -1;
    property->setOwner(this);
    m_properties.emplace_back(property);
    NotifyStructureChanged();
    return static_cast<int>(m_properties.size()) - 1;
}

void CMFCPropertyGridCtrl::RemoveAll()
{
    if (m_nNotifying > 0) {
        // The handler that runs may still use the property it was given.
        for (auto& p : m_properties) {
            // A kept property must no longer reach the view through this grid. The moved-from
            // slots are emptied by the clear below.
            p->setOwner(nullptr);
            m_retired.push_back(std::move(p));
        }
    }
    m_properties.clear();
    NotifyStructureChanged();
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::GetProperty(int index) const
{
    return index >= 0 && index < static_cast<int>(m_properties.size()) ? m_properties[index].get() : nullptr;
}

namespace {
// Looks at a property before its sub-items, so a group wins over a child with the same tag. A
// search for 0 stops at the first property left with the default tag.
CMFCPropertyGridProperty* findByData(CMFCPropertyGridProperty* p, DWORD_PTR data, bool deep)
{
    if (p->GetData() == data)
        return p;
    if (!deep)
        return nullptr;
    for (int i = 0; i < p->GetSubItemsCount(); ++i)
        if (auto* f = findByData(p->GetSubItem(i), data, deep))
            return f;
    return nullptr;
}

// Same order as findByData, at full depth. Looking for -1 finds the first property that was given
// no key.
CMFCPropertyGridProperty* findByKey(CMFCPropertyGridProperty* p, int key)
{
    if (p->GetKey() == key)
        return p;
    for (int i = 0; i < p->GetSubItemsCount(); ++i)
        if (auto* f = findByKey(p->GetSubItem(i), key))
            return f;
    return nullptr;
}

// Compares addresses and reads only through `p`, never through `wanted`, so the question can be
// asked about a property that has already been deleted.
bool containsProperty(const CMFCPropertyGridProperty* p, const CMFCPropertyGridProperty* wanted)
{
    if (p == wanted)
        return true;
    for (int i = 0; i < p->GetSubItemsCount(); ++i)
        if (containsProperty(p->GetSubItem(i), wanted))
            return true;
    return false;
}
} // namespace

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::FindItemByData(DWORD_PTR data, bool searchSubItems) const
{
    for (const auto& p : m_properties)
        if (auto* f = findByData(p.get(), data, searchSubItems))
            return f;
    return nullptr;
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::FindItemByKey(int key) const
{
    for (const auto& p : m_properties)
        if (auto* f = findByKey(p.get(), key))
            return f;
    return nullptr;
}

bool CMFCPropertyGridCtrl::Contains(const CMFCPropertyGridProperty* property) const
{
    if (!property)
        return false;
    for (const auto& p : m_properties)
        if (containsProperty(p.get(), property))
            return true;
    return false;
}

void CMFCPropertyGridCtrl::EnableHeaderCtrl(bool enable, const QString&, const QString&) { m_bHeader = enable; }

void CMFCPropertyGridCtrl::MarkModifiedProperties(bool mark, bool)
{
    m_bMarkModified = mark;
    NotifyStructureChanged();
}

void CMFCPropertyGridCtrl::ShowWindow(bool show)
{
    m_bVisible = show;
}

bool CMFCPropertyGridCtrl::CommitValue(CMFCPropertyGridProperty* property, const QVariant& value)
{
    // An editor may outlive its property, so membership is checked before the pointer is used.
    if (!property || !Contains(property))
        return false;
    const QVariant before = property->GetValue();
    if (!property->SetValue(value))
        return false;
    // Compared after SetValue has converted: committing the text "5" to an int property holding 5
    // succeeds without running the handler.
    if (property->GetValue() == before || !m_onChange)
        return true;
    // A count rather than a flag, since a handler may commit another property. The inner commit
    // then brings it from 2 to 1, and the kept work waits for the outer one.
    ++m_nNotifying;
    m_onChange(this, property);
    --m_nNotifying;
    if (m_nNotifying == 0) {
        // A task may commit again or queue further tasks; each runs once.
        while (!m_afterNotification.empty()) {
            std::vector<std::function<void()>> tasks;
            // Swapped out before running, because a commit made by a task can add to the member
            // list, which must not grow while it is being walked.
            tasks.swap(m_afterNotification);
            for (auto& task : tasks)
                task();
        }
        // Comes after the tasks, which may still hold properties the handler removed. A commit
        // made by a task empties this list as well when it ends.
        m_retired.clear();
    }
    return true;
}

// Leaves the value alone and does not raise m_nNotifying, so outside a change handler a property
// removed by the refusal handler is deleted at once.
void CMFCPropertyGridCtrl::RefuseTyped(CMFCPropertyGridProperty* property, const QString& typed)
{
    if (property && Contains(property) && m_onRefusal)
        m_onRefusal(this, property, typed);
}

void CMFCPropertyGridCtrl::RunAfterNotification(std::function<void()> task)
{
    if (!task)
        return;
    if (m_nNotifying > 0)
        m_afterNotification.push_back(std::move(task));
    else
        task();
}

// When no handler runs, the parameter goes out of scope here and deletes the property.
void CMFCPropertyGridCtrl::Retire(std::unique_ptr<CMFCPropertyGridProperty> property)
{
    if (m_nNotifying > 0)
        m_retired.push_back(std::move(property));
}

void CMFCPropertyGridCtrl::NotifyStructureChanged()
{
    if (m_pView)
        m_pView->ScheduleRebuild(this);
}

void CMFCPropertyGridCtrl::NotifyRedraw(CMFCPropertyGridProperty* property)
{
    if (m_pView)
        m_pView->ScheduleRedraw(this, property);
}

// ---- Type-ahead ----

QStringList FilterTypeAhead(const QStringList& items, const QString& text, int* selected)
{
    QStringList out;
    const QString needle = text.toLower();
    for (const QString& item : items)
        if (needle.isEmpty() || item.toLower().contains(needle))
            out << item;
    // With the items "Arial" and "Calibri", "CAL" gives "Calibri" with 0 selected, while "xyz"
    // gives both with -1. An empty item list also ends with -1, whatever the text.
    if (!out.isEmpty()) {
        if (selected)
            *selected = 0;
        return out;
    }
    if (selected)
        *selected = -1;
    return items;
}

} // namespace fw
