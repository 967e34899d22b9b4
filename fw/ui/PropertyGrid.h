#pragma once
// The property grid as a model: a grid of groups and properties, each
// property with a name, a typed value that keeps its type, options, an
// editable or list-only choice, a spin range, enabled and visible flags, a
// numeric tag, a parent and the original value for the bold "modified"
// look. No widget lives here; CPropertyGridView shows a grid.
//
// The change notification fires only when a user commits a value
// (CommitValue, called by the view's editors), never when code sets one.
// A handler may empty and rebuild the grid or remove single properties:
// properties removed while the notification runs are kept alive until it
// has returned, and work the handler hands to RunAfterNotification runs
// only then.
#include "fw/ui/Messages.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace fw {

using DWORD_PTR = std::uintptr_t;
using COLORREF_T = uint32_t;

class CMFCPropertyGridCtrl;
class CPropertyGridView;

// The options of a property as one value: the texts in order and where
// each stands. Copies share their data until one of them changes, so that
// a long list made once can be given to many properties at no cost.
struct COptionList {
    QStringList texts;
    QHash<QString, int> index;
    // Adds the option; false when it was present already.
    bool Add(const QString& option, bool noDuplicates = true);
};

class CMFCPropertyGridProperty {
public:
    // A group (no value of its own).
    explicit CMFCPropertyGridProperty(const QString& groupName, DWORD_PTR data = 0, bool valueList = false);
    // A property with a value; the value's type is the property's type.
    CMFCPropertyGridProperty(const QString& name, const QVariant& value, const QString& description = QString(),
                             DWORD_PTR data = 0);
    virtual ~CMFCPropertyGridProperty();
    CMFCPropertyGridProperty(const CMFCPropertyGridProperty&) = delete;
    CMFCPropertyGridProperty& operator=(const CMFCPropertyGridProperty&) = delete;

    bool IsGroup() const { return m_bGroup; }
    // A group that is also a value list ("X, Y" of its sub-items).
    bool IsValueList() const { return m_bValueList; }
    bool HasValueField() const { return !m_bGroup || m_bValueList; }

    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name, bool redraw = true);
    const QString& GetDescription() const { return m_strDescription; }
    void SetDescription(const QString& text) { m_strDescription = text; }
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR data) { m_dwData = data; }
    // A key of the code that built the grid, by which it finds the
    // property again; unlike the data word it is seen by nothing else. -1
    // when none was given.
    int GetKey() const { return m_nKey; }
    void SetKey(int key) { m_nKey = key; }

    const QVariant& GetValue() const { return m_value; }
    // Sets the value as code does: no change notification. A value of
    // another type is converted to the property's type; one that does not
    // convert leaves the value as it was (false).
    bool SetValue(const QVariant& value);
    const QVariant& GetOriginalValue() const { return m_original; }
    void SetOriginalValue(const QVariant& value);
    void ResetOriginalValue();
    // The value differs from the original value (drawn bold when the grid
    // marks modified properties).
    bool IsModified() const;

    // Options: each added at most once. False when it was present already.
    bool AddOption(const QString& option, bool noDuplicates = true);
    void RemoveAllOptions();
    int GetOptionCount() const { return static_cast<int>(m_options.texts.size()); }
    QString GetOption(int index) const;
    const QStringList& GetOptions() const { return m_options.texts; }
    bool HasOption(const QString& option) const { return m_options.index.contains(option); }
    // All options at once, in place of those the property has.
    void SetOptions(const COptionList& options) { m_options = options; }
    const COptionList& GetOptionList() const { return m_options; }
    // With options: true lets the user type a value, false makes the
    // property a pure drop-down list.
    void AllowEdit(bool allow = true) { m_bAllowEdit = allow; }
    bool IsAllowEdit() const { return m_bAllowEdit; }

    void EnableSpinControl(bool enable = true, int min = 0, int max = 0);
    bool HasSpin() const { return m_bSpin; }
    // The spin's arrows keep to its range, but a typed text is committed as
    // it stands, for the change handler to take or refuse (the property's
    // value is then a text).
    void AllowTypingBeyondSpin(bool allow = true) { m_bTypingBeyondSpin = allow; }
    bool IsTypingBeyondSpin() const { return m_bTypingBeyondSpin; }
    // A whole number typed beyond the spin's range is committed for the
    // change handler, whose rule refuses it with its own line (otherwise
    // the grid refuses it, see CMFCPropertyGridCtrl::RefuseTyped).
    void PassTypedBeyondSpin(bool pass = true) { m_bPassBeyondSpin = pass; }
    bool PassesTypedBeyondSpin() const { return m_bPassBeyondSpin; }
    int GetSpinMin() const { return m_nMinSpin; }
    int GetSpinMax() const { return m_nMaxSpin; }
    // The range the change handler's rule lets the property take where it
    // is narrower than the spin's (a place or a size on the screen): it
    // gives false when it has none to give.
    using TakenRange = std::function<bool(qlonglong* min, qlonglong* max)>;
    void SetTakenRange(TakenRange range) { m_takenRange = std::move(range); }
    // The range the property can really take: the rule's, else the spin's.
    void GetTakenRange(qlonglong* min, qlonglong* max) const;

    void Enable(bool enable = true);
    bool IsEnabled() const { return m_bEnabled; }
    // Without `adjustLayout` the view shows the change at the next layout
    // (the grid shown again), but at once while the change handler runs.
    void Show(bool show = true, bool adjustLayout = true);
    bool IsVisible() const { return m_bVisible; }
    void Expand(bool expand = true);
    bool IsExpanded() const { return m_bExpanded; }

    // Sub-items keep their indices whether shown or hidden.
    bool AddSubItem(CMFCPropertyGridProperty* property);
    // Takes the sub-item (a direct one) out and deletes it; while the
    // grid's change notification runs it is deleted once that has
    // returned. False when it is no sub-item of this property.
    bool RemoveSubItem(CMFCPropertyGridProperty* property);
    int GetSubItemsCount() const { return static_cast<int>(m_children.size()); }
    CMFCPropertyGridProperty* GetSubItem(int index) const;
    CMFCPropertyGridProperty* GetParent() const { return m_pParent; }
    CMFCPropertyGridCtrl* GetOwner() const { return m_pOwner; }

    // The value as the grid shows it.
    virtual QString FormatProperty() const;
    // A typed value of the property's type from the text a user typed;
    // false when the text is no such value.
    virtual bool ParseValue(const QString& text, QVariant* value) const;

    // Editors of the view. The default editor is a line edit, a spin box
    // or a drop-down list by the property's settings; a property class may
    // give its own (a colour pop-up, a browse button). The editor reports a
    // user's choice with `view->CommitEdit(this, value)`.
    virtual QWidget* CreateInPlaceEdit(CPropertyGridView* view, QWidget* parent);
    // True while the editor must stay open (a dialog of the editor runs).
    virtual bool KeepsEditOpen() const { return false; }

    // Asks the view to show the property again.
    void Redraw();

protected:
    friend class CMFCPropertyGridCtrl;
    void setOwner(CMFCPropertyGridCtrl* owner);

    QVariant m_value;
    QVariant m_original;

private:
    bool m_bGroup = false;
    bool m_bValueList = false;
    QString m_strName;
    QString m_strDescription;
    DWORD_PTR m_dwData = 0;
    int m_nKey = -1;
    COptionList m_options;
    bool m_bAllowEdit = true;
    bool m_bSpin = false;
    bool m_bTypingBeyondSpin = false;
    bool m_bPassBeyondSpin = false;
    int m_nMinSpin = 0;
    int m_nMaxSpin = 0;
    TakenRange m_takenRange;
    bool m_bEnabled = true;
    bool m_bVisible = true;
    bool m_bExpanded = true;
    CMFCPropertyGridProperty* m_pParent = nullptr;
    CMFCPropertyGridCtrl* m_pOwner = nullptr;
    std::vector<std::unique_ptr<CMFCPropertyGridProperty>> m_children;
};

// A colour property; its value is a 0x00BBGGRR colour (unsigned int), -1
// (0xFFFFFFFF) standing for the automatic colour.
class CMFCPropertyGridColorProperty : public CMFCPropertyGridProperty {
public:
    static constexpr COLORREF_T kAutomatic = 0xFFFFFFFFu;
    CMFCPropertyGridColorProperty(const QString& name, COLORREF_T colour, void* palette = nullptr,
                                  const QString& description = QString(), DWORD_PTR data = 0);
    COLORREF_T GetColor() const;
    void SetColor(COLORREF_T colour);
    void EnableOtherButton(const QString& text, bool standardDialog = false, bool includeSystemColors = true);
    void EnableAutomaticButton(const QString& text, COLORREF_T automatic, bool enable = true);
    const QString& GetOtherButtonText() const { return m_strOther; }
    const QString& GetAutomaticButtonText() const { return m_strAuto; }
    COLORREF_T GetAutomaticColor() const { return m_automatic; }
    bool UsesStandardDialog() const { return m_bStandardDialog; }
    int GetColumnsNumber() const { return m_nColumns; }
    void SetColumnsNumber(int columns) { m_nColumns = columns; }
    // The colour actually shown: the automatic colour for the automatic value.
    COLORREF_T GetShownColor() const;
    bool ParseValue(const QString& text, QVariant* value) const override;

private:
    QString m_strOther;
    QString m_strAuto;
    COLORREF_T m_automatic = 0;
    bool m_bStandardDialog = false;
    int m_nColumns = 8;
};

// The grid: an ordered list of top-level properties, a control
// identifier (carried by the change notification), the look flags and the
// visibility the pane switches.
class CMFCPropertyGridCtrl {
public:
    explicit CMFCPropertyGridCtrl(int controlId = 0);
    ~CMFCPropertyGridCtrl();
    CMFCPropertyGridCtrl(const CMFCPropertyGridCtrl&) = delete;
    CMFCPropertyGridCtrl& operator=(const CMFCPropertyGridCtrl&) = delete;

    int GetDlgCtrlID() const { return m_nId; }
    void SetDlgCtrlID(int id) { m_nId = id; }

    // The grid takes ownership.
    int AddProperty(CMFCPropertyGridProperty* property, bool redraw = true, bool adjustLayout = true);
    void RemoveAll();
    int GetPropertyCount() const { return static_cast<int>(m_properties.size()); }
    CMFCPropertyGridProperty* GetProperty(int index) const;
    // The first property (at any depth) with the tag.
    CMFCPropertyGridProperty* FindItemByData(DWORD_PTR data, bool searchSubItems = true) const;
    // The first property (at any depth, in grid order) with the key.
    CMFCPropertyGridProperty* FindItemByKey(int key) const;

    void EnableHeaderCtrl(bool enable = true, const QString& left = QString(), const QString& right = QString());
    bool IsHeaderCtrlEnabled() const { return m_bHeader; }
    void SetVSDotNetLook(bool on = true) { m_bVSDotNet = on; }
    bool IsVSDotNetLook() const { return m_bVSDotNet; }
    void MarkModifiedProperties(bool mark = true, bool redraw = true);
    bool IsMarkModifiedProperties() const { return m_bMarkModified; }
    void ShowWindow(bool show);
    bool IsWindowVisible() const { return m_bVisible; }

    // A user's commit: the value is set and, when it changed, the change
    // handler runs with the grid and the property. False when the value
    // did not convert to the property's type.
    bool CommitValue(CMFCPropertyGridProperty* property, const QVariant& value);
    using ChangeHandler = std::function<void(CMFCPropertyGridCtrl* grid, CMFCPropertyGridProperty* property)>;
    void SetChangeHandler(ChangeHandler handler) { m_onChange = std::move(handler); }
    // A text typed into a spin cell that is no whole number of its range
    // is refused, never cut: the property keeps its value and the refusal
    // handler, when there is one, says so.
    void RefuseTyped(CMFCPropertyGridProperty* property, const QString& typed);
    using RefusalHandler =
        std::function<void(CMFCPropertyGridCtrl* grid, CMFCPropertyGridProperty* property, const QString& typed)>;
    void SetRefusalHandler(RefusalHandler handler) { m_onRefusal = std::move(handler); }
    // True while the change handler runs.
    bool IsNotifying() const { return m_nNotifying > 0; }
    // Runs the task now, or, while the change handler runs, right after it
    // has returned (tasks in the order given). A handler that rebuilds its
    // own grid does it this way, so that nothing it still holds is gone.
    void RunAfterNotification(std::function<void()> task);
    // A property taken out of the grid; deleted now, or after the
    // notification while one runs.
    void Retire(std::unique_ptr<CMFCPropertyGridProperty> property);
    // Whether the property still belongs to the grid (at any depth).
    bool Contains(const CMFCPropertyGridProperty* property) const;

    // The view that shows the grid is told of changes it must show.
    void SetView(CPropertyGridView* view) { m_pView = view; }
    CPropertyGridView* GetView() const { return m_pView; }
    void NotifyStructureChanged();
    void NotifyRedraw(CMFCPropertyGridProperty* property);

private:
    int m_nId;
    std::vector<std::unique_ptr<CMFCPropertyGridProperty>> m_properties;
    std::vector<std::unique_ptr<CMFCPropertyGridProperty>> m_retired; // removed while notifying
    bool m_bHeader = true;
    bool m_bVSDotNet = false;
    bool m_bMarkModified = false;
    bool m_bVisible = true;
    int m_nNotifying = 0;
    std::vector<std::function<void()>> m_afterNotification;
    ChangeHandler m_onChange;
    RefusalHandler m_onRefusal;
    CPropertyGridView* m_pView = nullptr;
};

// The text a colour value shows: "%d, %d, %d" of red, green and blue.
QString FormatColourTriple(COLORREF_T colour);

// The type-ahead of an editable option list: the items that contain the
// text (lower case compared), in item order, the first selected; when the
// text is empty every item, the first selected; when none matches every
// item, none selected (-1).
QStringList FilterTypeAhead(const QStringList& items, const QString& text, int* selected);

} // namespace fw
