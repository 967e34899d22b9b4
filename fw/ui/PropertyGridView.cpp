#include "fw/ui/PropertyGridView.h"

#include "fw/ui/LongWork.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QAbstractSpinBox>
#include <QSpinBox>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace fw {

namespace {
// How near the divider a press takes it, and the narrowest the dragged
// divider leaves either column.
constexpr int kDividerGrip = 3;
constexpr int kNarrowestColumn = 24;

// A spin box whose arrows step a whole number within the range while
// typing is free: nothing typed is dropped or cut.
class TypedSpinBox : public QAbstractSpinBox {
public:
    TypedSpinBox(int min, int max, const QString& text, QWidget* parent)
        : QAbstractSpinBox(parent), m_min(min), m_max(max)
    {
        lineEdit()->setText(text);
    }
    void stepBy(int steps) override
    {
        qlonglong now = 0;
        const bool ok = WholeNumber(text(), &now);
        const qlonglong next = std::clamp<qlonglong>((ok ? now : 0) + steps, m_min, m_max);
        lineEdit()->setText(QString::number(next));
    }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    void fixup(QString&) const override {}

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    int m_min;
    int m_max;
};

// The editor itself or its first part of the kind, or null.
template <typename Part>
Part* partOf(QWidget* editor)
{
    if (auto* self = qobject_cast<Part*>(editor))
        return self;
    return editor->findChild<Part*>();
}
} // namespace

CPropertyGridView::CPropertyGridView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    setColumnWidth(0, 120);
    // Moves over the divider show the resize pointer.
    viewport()->setMouseTracking(true);
    connect(this, &QTreeWidget::itemClicked, this, &CPropertyGridView::onItemClicked);
}

CPropertyGridView::~CPropertyGridView()
{
    if (m_pGrid)
        m_pGrid->SetView(nullptr);
}

void CPropertyGridView::SetGrid(CMFCPropertyGridCtrl* grid)
{
    if (m_pGrid == grid) {
        rebuild();
        return;
    }
    if (m_pGrid)
        m_pGrid->SetView(nullptr);
    m_pGrid = grid;
    if (m_pGrid)
        m_pGrid->SetView(this);
    rebuild();
}

void CPropertyGridView::DetachGrid(CMFCPropertyGridCtrl* grid)
{
    if (m_pGrid != grid)
        return;
    m_pGrid = nullptr;
    rebuild();
}

void CPropertyGridView::ScheduleRebuild(CMFCPropertyGridCtrl* grid)
{
    if (grid != m_pGrid || m_bRebuildPending)
        return;
    m_bRebuildPending = true;
    // Never while the model's change handler runs: the rows and the editor
    // that sent the change may still be on the stack.
    QTimer::singleShot(0, this, [this] { FlushPending(); });
}

void CPropertyGridView::ScheduleRedraw(CMFCPropertyGridCtrl* grid, CMFCPropertyGridProperty* property)
{
    if (grid != m_pGrid || m_bRebuildPending)
        return;
    if (QTreeWidgetItem* item = m_items.value(property))
        refreshRow(item, property);
}

void CPropertyGridView::FlushPending()
{
    if (!m_bRebuildPending)
        return;
    if (m_pGrid && m_pGrid->IsNotifying()) {
        QTimer::singleShot(0, this, [this] { FlushPending(); });
        return;
    }
    rebuild();
}

void CPropertyGridView::rebuild()
{
    m_bRebuildPending = false;
    EndEdit();
    m_items.clear();
    m_props.clear();
    clear();
    if (!m_pGrid)
        return;
    header()->setVisible(m_pGrid->IsHeaderCtrlEnabled());
    // The rows are made apart from the view and given to it at once: a row
    // put into the view first and filled there tells the view of each step.
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < m_pGrid->GetPropertyCount(); ++i)
        if (QTreeWidgetItem* item = makeRows(m_pGrid->GetProperty(i)))
            rows << item;
    addTopLevelItems(rows);
    // Expanded once they are in the view, which keeps that state (rows get
    // sub-rows at a rebuild only, so a row without any needs none).
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.key()->IsExpanded() && it.value()->childCount() > 0)
            it.value()->setExpanded(true);
}

QTreeWidgetItem* CPropertyGridView::makeRows(CMFCPropertyGridProperty* property)
{
    if (!property || !property->IsVisible())
        return nullptr;
    auto* item = new QTreeWidgetItem;
    m_items.insert(property, item);
    m_props.insert(item, property);
    refreshRow(item, property);
    QList<QTreeWidgetItem*> children;
    for (int i = 0; i < property->GetSubItemsCount(); ++i)
        if (QTreeWidgetItem* child = makeRows(property->GetSubItem(i)))
            children << child;
    item->addChildren(children);
    return item;
}

void CPropertyGridView::refreshRow(QTreeWidgetItem* item, CMFCPropertyGridProperty* property)
{
    item->setText(0, property->GetName());
    item->setText(1, property->FormatProperty());
    // What a row holds already (a new row: no tooltip, enabled, the view's
    // font) is not set again.
    const QString& description = property->GetDescription();
    if (!description.isEmpty() || item->data(0, Qt::ToolTipRole).isValid())
        item->setToolTip(0, description);
    if (item->isDisabled() == property->IsEnabled())
        item->setDisabled(!property->IsEnabled());
    const bool bold = property->IsGroup() && !property->GetParent()
                          ? true
                          : m_pGrid && m_pGrid->IsMarkModifiedProperties() && property->IsModified();
    if (bold || item->data(0, Qt::FontRole).isValid()) {
        QFont f = font();
        f.setBold(bold);
        item->setFont(0, f);
        item->setFont(1, f);
    }
    if (auto* colour = dynamic_cast<CMFCPropertyGridColorProperty*>(property)) {
        const COLORREF_T c = colour->GetShownColor();
        QPixmap swatch(14, 14);
        swatch.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        item->setIcon(1, QIcon(swatch));
    }
}

bool CPropertyGridView::onDivider(int x) const { return std::abs(x - columnViewportPosition(1)) <= kDividerGrip; }

void CPropertyGridView::dragDividerTo(int x)
{
    const int widest = std::max(kNarrowestColumn, viewport()->width() - kNarrowestColumn);
    setColumnWidth(0, std::clamp(x - columnViewportPosition(0), kNarrowestColumn, widest));
}

void CPropertyGridView::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton && onDivider(x)) {
        m_bDraggingDivider = true;
        m_nDividerGrab = x - columnViewportPosition(1);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CPropertyGridView::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (m_bDraggingDivider) {
        dragDividerTo(x - m_nDividerGrab);
        event->accept();
        return;
    }
    if (onDivider(x))
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    QTreeWidget::mouseMoveEvent(event);
}

void CPropertyGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDraggingDivider && event->button() == Qt::LeftButton) {
        m_bDraggingDivider = false;
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CPropertyGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click on the divider drags it too,
    // rather than folding the row under it.
    if (event->button() == Qt::LeftButton && onDivider(event->position().toPoint().x())) {
        mousePressEvent(event);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CPropertyGridView::onItemClicked(QTreeWidgetItem* item, int column)
{
    (void)column;
    if (CMFCPropertyGridProperty* p = m_props.value(item))
        BeginEdit(p);
}

QWidget* CPropertyGridView::BeginEdit(CMFCPropertyGridProperty* property)
{
    FlushPending();
    if (m_pEdited == property && m_editor)
        return m_editor;
    EndEdit();
    QTreeWidgetItem* item = m_items.value(property);
    if (!item || !property->HasValueField() || property->IsValueList() || !property->IsEnabled())
        return nullptr;
    QWidget* editor = property->CreateInPlaceEdit(this, viewport());
    if (!editor)
        return nullptr;
    m_pEdited = property;
    m_editor = editor;
    // Escape reaches the view from whichever part of the editor has the focus.
    editor->installEventFilter(this);
    for (QWidget* part : editor->findChildren<QWidget*>())
        part->installEventFilter(this);
    setItemWidget(item, 1, editor);
    editor->setFocus();
    return editor;
}

bool CPropertyGridView::eventFilter(QObject* watched, QEvent* event)
{
    const bool escape =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    // While long work runs (a save, a compile), the focus that a box or a
    // question of the work takes from the editor ends no edit: what is
    // typed reaches the project only as the user ends the edit, never in
    // the middle of work that reads or writes it.
    const bool focusLostInWork = event->type() == QEvent::FocusOut && LongWork::UnderWay();
    if ((escape || focusLostInWork) && m_editor) {
        auto* part = qobject_cast<QWidget*>(watched);
        if (part && (part == m_editor || m_editor->isAncestorOf(part))) {
            if (escape)
                CancelEdit();
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CPropertyGridView::CancelEdit()
{
    // The edit ends and nothing typed is stored: the editor's signals are
    // stilled before it hides, so the focus leaving it commits nothing, and
    // the row shows the value the property holds.
    if (!m_editor || (m_pEdited && m_pEdited->KeepsEditOpen()))
        return;
    m_editor->blockSignals(true);
    for (QObject* part : m_editor->findChildren<QObject*>())
        part->blockSignals(true);
    CMFCPropertyGridProperty* property = m_pEdited;
    EndEdit();
    if (QTreeWidgetItem* item = property && m_pGrid && m_pGrid->Contains(property) ? m_items.value(property) : nullptr)
        refreshRow(item, property);
    setFocus();
}

bool CPropertyGridView::FinishEdit()
{
    if (!m_editor || (m_pEdited && m_pEdited->KeepsEditOpen()))
        return true;
    const unsigned refusals = m_nRefusals;
    // The editor's own end of an edit, as Enter gives it: a spin box's or
    // a line's end of editing, an editable list's Enter (a list that is
    // not editable has taken its choice already).
    if (auto* spin = partOf<QAbstractSpinBox>(m_editor)) {
        emit spin->editingFinished();
    } else if (auto* combo = partOf<QComboBox>(m_editor)) {
        if (combo->isEditable() && combo->lineEdit())
            emit combo->lineEdit()->returnPressed();
    } else if (auto* line = partOf<QLineEdit>(m_editor)) {
        emit line->editingFinished();
    }
    // Committed or refused once: the editor closes without its focus
    // ending the edit a second time.
    if (m_editor) {
        m_editor->blockSignals(true);
        for (QObject* part : m_editor->findChildren<QObject*>())
            part->blockSignals(true);
        EndEdit();
        setFocus();
    }
    return m_nRefusals == refusals;
}

void CPropertyGridView::EndEdit()
{
    // The edited property may have left the grid (a handler rebuilt it).
    if (m_pEdited && (!m_pGrid || !m_pGrid->Contains(m_pEdited)))
        m_pEdited = nullptr;
    if (m_pEdited && m_pEdited->KeepsEditOpen())
        return;
    QWidget* editor = m_editor;
    QTreeWidgetItem* item = m_pEdited ? m_items.value(m_pEdited) : nullptr;
    m_pEdited = nullptr;
    m_editor = nullptr;
    if (!editor)
        return;
    editor->hide();
    if (item)
        removeItemWidget(item, 1); // deletes the editor later
    else
        editor->deleteLater();
}

void CPropertyGridView::CommitEdit(CMFCPropertyGridProperty* property, const QVariant& edited)
{
    if (!m_pGrid || !m_pGrid->Contains(property))
        return;
    // A cell shows one line: the line end of a line pasted whole is no part
    // of the text the cell and the module get.
    const bool text = edited.metaType().id() == QMetaType::QString;
    const QVariant value = text ? QVariant(WithoutTrailingLineEnds(edited.toString())) : edited;
    if (!m_pGrid->CommitValue(property, value) && text && RefuseText(property, value.toString()))
        return;
    // The handler may have removed the property; the editor closes once
    // the editor's own signal has returned.
    QPointer<QWidget> editor = m_editor;
    QTimer::singleShot(0, this, [this, editor] {
        if (editor && editor == m_editor)
            EndEdit();
    });
}

bool CPropertyGridView::RefuseText(CMFCPropertyGridProperty* property, const QString& text)
{
    // Text that is no whole number, typed into a whole-number cell, is
    // refused with a line, never dropped without one; an empty text is no
    // edit.
    const int held = property->GetValue().metaType().id();
    const bool whole = held == QMetaType::Int || held == QMetaType::UInt || held == QMetaType::LongLong ||
                       held == QMetaType::ULongLong || held == QMetaType::Short || held == QMetaType::UShort;
    const QString typed = text.trimmed();
    qlonglong n = 0;
    if (!whole || typed.isEmpty() || WholeNumber(typed, &n))
        return false;
    RefuseEdit(property, typed);
    return true;
}

void CPropertyGridView::RefuseEdit(CMFCPropertyGridProperty* property, const QString& typed)
{
    if (!m_pGrid || !m_pGrid->Contains(property))
        return;
    ++m_nRefusals;
    m_pGrid->RefuseTyped(property, typed);
    // The editor closes as after a commit, and the row shows the value
    // the property kept.
    if (QTreeWidgetItem* item = m_items.value(property))
        refreshRow(item, property);
    QPointer<QWidget> editor = m_editor;
    QTimer::singleShot(0, this, [this, editor] {
        if (editor && editor == m_editor)
            EndEdit();
    });
}

// ---- Default editors ----

QWidget* CreateDefaultEditor(CMFCPropertyGridProperty* property, CPropertyGridView* view, QWidget* parent)
{
    const QVariant value = property->GetValue();
    if (property->GetOptionCount() > 0 || value.metaType().id() == QMetaType::Bool) {
        auto* combo = new QComboBox(parent);
        QStringList options = property->GetOptions();
        if (options.isEmpty())
            options = {QStringLiteral("True"), QStringLiteral("False")};
        // One model for the whole list: a list of many thousand VPs opens
        // without an item object per option.
        combo->setModel(new QStringListModel(options, combo));
        // The cell gives the width; measuring every option is not needed.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(4);
        combo->setEditable(property->IsAllowEdit() && property->GetOptionCount() > 0);
        const QString text = property->FormatProperty();
        const int at = combo->findText(text, Qt::MatchExactly);
        if (at >= 0)
            combo->setCurrentIndex(at);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
        // One commit for an editor: Enter in an editable list activates the
        // text typed and is then seen by the line too, and the first commit's
        // handler may have removed the property.
        auto committed = std::make_shared<bool>(false);
        QObject::connect(combo, &QComboBox::activated, view, [view, property, combo, committed](int index) {
            QVariant v;
            if (*committed || !property->ParseValue(combo->itemText(index), &v))
                return;
            *committed = true;
            view->CommitEdit(property, v);
        });
        if (combo->isEditable() && combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed, view, [view, property, combo, committed] {
                QVariant v;
                if (*committed || !property->ParseValue(combo->currentText(), &v))
                    return;
                *committed = true;
                view->CommitEdit(property, v);
            });
        return combo;
    }
    if (property->HasSpin()) {
        // Typing is free: a spin box that kept to its range would drop the
        // key that leaves it, and the rest would be stored as if typed.
        auto* spin = new TypedSpinBox(property->GetSpinMin(), property->GetSpinMax(), property->FormatProperty(), parent);
        // One edit is one commit: the box ends its editing again when it
        // loses the focus as it closes after an Enter, and a value the
        // handler refused is no new edit then. The text the editing began
        // with, or the one last committed or refused, is not taken (again).
        QObject::connect(spin, &QAbstractSpinBox::editingFinished, view,
                         [view, property, spin, last = spin->text()]() mutable {
                             if (spin->text() == last)
                                 return;
                             last = spin->text();
                             const QString typed = spin->text().trimmed();
                             QVariant v;
                             if (property->IsTypingBeyondSpin()) {
                                 if (property->ParseValue(spin->text(), &v))
                                     view->CommitEdit(property, v);
                                 return;
                             }
                             if (typed.isEmpty())
                                 return;
                             qlonglong n = 0;
                             const bool whole = WholeNumber(typed, &n);
                             const bool inRange = whole && n >= property->GetSpinMin() && n <= property->GetSpinMax();
                             if (inRange || (whole && property->PassesTypedBeyondSpin())) {
                                 // Beyond what 32 bits hold, the nearest end
                                 // is as far beyond the rule's range.
                                 n = std::clamp<qlonglong>(n, INT32_MIN, INT32_MAX);
                                 if (property->ParseValue(QString::number(n), &v)) {
                                     view->CommitEdit(property, v);
                                     return;
                                 }
                             }
                             view->RefuseEdit(property, typed);
                         });
        return spin;
    }
    auto* edit = new QLineEdit(property->FormatProperty(), parent);
    QObject::connect(edit, &QLineEdit::editingFinished, view, [view, property, edit] {
        if (!edit->isModified())
            return;
        QVariant v;
        if (property->ParseValue(edit->text(), &v))
            view->CommitEdit(property, v);
        else
            view->RefuseText(property, edit->text());
    });
    return edit;
}

} // namespace fw
