/*
 * Shows thumbnails as a grid filled row by row, each icon above its centred text, and appends
 * items in batches.
 */
#include "dialogs/CThumbnailList.h"

#include "dialogs/CThumbnailLoader.h"

#include <QStyleOptionViewItem>

CThumbnailList::CThumbnailList(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setIconSize(QSize(CThumbnailLoader::kThumbnailSide, CThumbnailLoader::kThumbnailSide));
    setGridSize(QSize(96, 96));
    setSpacing(0);
}

void CThumbnailList::AppendItems(const QList<QListWidgetItem*>& items)
{
    // Putting back the earlier state, not plain true, keeps updates off for a caller that had
    // already disabled them.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    for (QListWidgetItem* item : items)
        addItem(item);
    setUpdatesEnabled(updates);
}

void CThumbnailList::initViewItemOption(QStyleOptionViewItem* option) const
{
    // The base call fills in list mode's defaults, with the icon at the left, so the overrides
    // must follow it.
    QListWidget::initViewItemOption(option);
    option->decorationPosition = QStyleOptionViewItem::Top;
    option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    option->decorationAlignment = Qt::AlignHCenter;
}
