#pragma once
// The thin Qt view of a property grid model: a two-column tree (name and
// value) of the grid's shown properties and the in-place editor of the
// value the user clicks. Rebuilds that the model asks for while its change
// notification runs are done after the notification has returned.
#include "fw/text/TypedText.h"
#include "fw/ui/PropertyGrid.h"

#include <QHash>
#include <QPointer>
#include <QTreeWidget>

namespace fw {

class CPropertyGridView : public QTreeWidget {
public:
    explicit CPropertyGridView(QWidget* parent = nullptr);
    ~CPropertyGridView() override;

    // Shows the grid (null: nothing); the grid stays the caller's.
    void SetGrid(CMFCPropertyGridCtrl* grid);
    CMFCPropertyGridCtrl* GetGrid() const { return m_pGrid; }
    // The grid is going away.
    void DetachGrid(CMFCPropertyGridCtrl* grid);

    void ScheduleRebuild(CMFCPropertyGridCtrl* grid);
    void ScheduleRedraw(CMFCPropertyGridCtrl* grid, CMFCPropertyGridProperty* property);
    // Rebuilds now when a rebuild is pending.
    void FlushPending();

    // The user's choice from an editor; the editor closes afterwards. A
    // text loses the line ends at its end (a line pasted whole brings one).
    void CommitEdit(CMFCPropertyGridProperty* property, const QVariant& value);
    // A typed text the property cannot take: refused through the grid, the
    // property keeps its value; the editor closes afterwards.
    void RefuseEdit(CMFCPropertyGridProperty* property, const QString& typed);
    // Refuses `text` when the property holds a whole number and the text is
    // none (and not empty); false when it is no such refusal.
    bool RefuseText(CMFCPropertyGridProperty* property, const QString& text);
    // Opens the in-place editor of the property (as a click on its value).
    QWidget* BeginEdit(CMFCPropertyGridProperty* property);
    void EndEdit();
    // Ends the edit without storing what was typed (Escape).
    void CancelEdit();
    // Ends the open edit as Enter does: what was typed is committed, or
    // refused with its line; false when it was refused. True without an
    // open edit, or with one whose own dialog is still open.
    bool FinishEdit();
    QWidget* GetInPlaceEditor() const { return m_editor; }
    CMFCPropertyGridProperty* GetEditedProperty() const { return m_pEdited; }
    // The row of a property, or null when it is not shown.
    QTreeWidgetItem* ItemOf(const CMFCPropertyGridProperty* property) const { return m_items.value(property); }
    CMFCPropertyGridProperty* PropertyOf(const QTreeWidgetItem* item) const { return m_props.value(item); }

protected:
    // A press on the divider between the name and the value column drags
    // it; the name column keeps the width it is given while the view lives.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when a viewport x lies on the divider, within a few pixels.
    bool onDivider(int x) const;
    void dragDividerTo(int x);

    void rebuild();
    // The rows of a visible property and its visible sub-items, made apart
    // from the view; null for a hidden property.
    QTreeWidgetItem* makeRows(CMFCPropertyGridProperty* property);
    void refreshRow(QTreeWidgetItem* item, CMFCPropertyGridProperty* property);
    void onItemClicked(QTreeWidgetItem* item, int column);

    CMFCPropertyGridCtrl* m_pGrid = nullptr;
    QHash<const CMFCPropertyGridProperty*, QTreeWidgetItem*> m_items;
    QHash<const QTreeWidgetItem*, CMFCPropertyGridProperty*> m_props;
    bool m_bRebuildPending = false;
    QPointer<QWidget> m_editor;
    CMFCPropertyGridProperty* m_pEdited = nullptr;
    // The typed texts refused so far.
    unsigned m_nRefusals = 0;
    // While the divider is dragged: the press point's distance from it.
    bool m_bDraggingDivider = false;
    int m_nDividerGrab = 0;
};

// The editors that a property without an editor of its own gets.
QWidget* CreateDefaultEditor(CMFCPropertyGridProperty* property, CPropertyGridView* view, QWidget* parent);

} // namespace fw
