#pragma once
// The list of thumbnails of the icon-library dialogs: 70 x 70 pictures with
// their text below, in rows that wrap with the window. It is laid out as a
// wrapping list of uniform cells rather than a free icon view, so that
// thousands of items are laid out and painted in time proportional to what
// is visible, also while a worker keeps adding more.
#include <QListWidget>

class CThumbnailList : public QListWidget {
public:
    explicit CThumbnailList(QWidget* parent = nullptr);

    // Appends items in one step.
    void AppendItems(const QList<QListWidgetItem*>& items);

protected:
    void initViewItemOption(QStyleOptionViewItem* option) const override;
};
