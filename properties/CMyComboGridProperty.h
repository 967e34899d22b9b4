#pragma once
// The pane's own property classes: the list property with its type-ahead
// edit and picture-browse button, the icon chooser, and the colour
// property that shows "r, g, b" and opens the program's colour pop-up.
#include "fw/ui/PropertyGrid.h"

#include <QLineEdit>
#include <QPointer>

class QListWidget;

using fw::DWORD_PTR;

class CMyComboGridProperty : public fw::CMFCPropertyGridProperty {
public:
    // Typing is off until a builder allows it.
    CMyComboGridProperty(const QString& name, const QVariant& value, const QString& description = QString(),
                         DWORD_PTR data = 0);

    // Browse mode: the value gets a button that opens a file dialog for
    // "(*.bmp)|*.bmp" in the project folder joined with `folder`.
    void SetPropertyResourceFolder(const QString& folder);
    bool IsBrowseMode() const { return m_bBrowseMode; }
    const QString& GetResourceFolder() const { return m_strResourceFolder; }
    // The browse button: the file dialog (through the dialog hook); a
    // confirmed file becomes the value as a user's commit. True when one
    // was chosen. The in-place edit stays open while the dialog runs.
    bool OnClickBrowse(fw::CPropertyGridView* view);
    // The name of the project's picture a chosen file stands for, in the
    // project's icon or page-picture folder (`folder`, project-relative):
    // the entry whose file it is, or the entry it is imported as when it
    // lies elsewhere. Empty, with a line in the output, when it is neither.
    static QString PictureNameOfFile(const QString& folder, const QString& path);
    bool KeepsEditOpen() const override { return m_bBrowsePressed != 0; }

    QWidget* CreateInPlaceEdit(fw::CPropertyGridView* view, QWidget* parent) override;

private:
    int m_bBrowseMode = 0;
    int m_bBrowsePressed = 0;
    QString m_strResourceFolder;
};

// The icon chooser: its button opens the icon-library picker on its
// library; a confirmed pick becomes the value as the user's commit (one
// change notification, as an edit).
class CDlgPropertyGrid : public CMyComboGridProperty {
public:
    CDlgPropertyGrid(const QString& name, const QVariant& value, const QString& description,
                     const QString& libraryName);
    void SetLibraryName(const QString& name) { m_strLibraryName = name; }
    const QString& GetLibraryName() const { return m_strLibraryName; }
    // True when a pick was confirmed; it is committed through the view,
    // else through the grid that holds the property.
    bool OnClickButton(fw::CPropertyGridView* view = nullptr);
    QWidget* CreateInPlaceEdit(fw::CPropertyGridView* view, QWidget* parent) override;

private:
    QString m_strLibraryName;
};

class CMyPropertyGridColorProperty : public fw::CMFCPropertyGridColorProperty {
public:
    CMyPropertyGridColorProperty(const QString& name, fw::COLORREF_T colour, void* palette = nullptr,
                                 const QString& description = QString(), DWORD_PTR data = 0);
    // "%d, %d, %d" of red, green and blue.
    QString FormatProperty() const override;
    QWidget* CreateInPlaceEdit(fw::CPropertyGridView* view, QWidget* parent) override;
};

// The in-place edit of an editable option list: typing filters the
// drop-down list to the items that contain the text (fw::FilterTypeAhead);
// Up and Down move in the list, Enter takes its selection.
class CMyEditWithList : public QLineEdit {
    Q_OBJECT
public:
    CMyEditWithList(int left, int top, int right, int bottom, QWidget* parent = nullptr);
    ~CMyEditWithList() override;
    void SetItems(const QStringList& items);
    const QStringList& GetItems() const { return m_items; }
    // What the list shows now, and its selection (-1 none).
    QStringList ShownItems() const;
    int SelectedIndex() const;
    bool IsListShown() const;
    // Drops the list down with the item equal to the text selected.
    void ShowList();
    // The selected item becomes the text; false without a selection.
    bool TakeSelection();

signals:
    // The user picked an item or pressed Enter.
    void itemChosen(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void fillList(const QStringList& items, int selected);
    QRect m_host;
    QStringList m_items;
    QListWidget* m_pList = nullptr;
};
