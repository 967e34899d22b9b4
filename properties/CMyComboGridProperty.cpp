/*
 * Builds the in-place editors for grid rows whose value is a choice, a project picture, an entry
 * of a library dialog or a colour. The grid asks a property for its editor; the widgets' signals
 * then lead back to the property, which hands the new value to the view as one edit, or to its
 * owner when there is no view. The type-ahead line keeps the full list of items and refills its
 * drop-down from it as the user types. A picture row stores the name of a project entry, so a
 * chosen file is first matched to an entry or imported.
 */
#include "properties/CMyComboGridProperty.h"

#include "app/core/CCorvaneApp.h"
#include "project/CProjectManager.h"
#include "dialogs/CIconLibPropertyDlg.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/PropertyGridView.h"
#include "properties/CMyColorDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

// ---- CMyComboGridProperty ----

CMyComboGridProperty::CMyComboGridProperty(const QString& name, const QVariant& value, const QString& description,
                                           DWORD_PTR data)
    : fw::CMFCPropertyGridProperty(name, value, description, data)
{
    // Without editing, CreateInPlaceEdit takes the default editor even when there are options; the
    // type-ahead line needs AllowEdit(true) as well as at least one option.
    AllowEdit(false);
}

void CMyComboGridProperty::SetPropertyResourceFolder(const QString& folder)
{
    m_strResourceFolder = folder;
    // Both the extra button in CreateInPlaceEdit and the work of OnClickBrowse depend on this
    // flag.
    m_bBrowseMode = 1;
}

namespace {
// An output line naming a file.
QString fileLine(int text, const QString& path)
{
    // The path goes in by text replacement, not printf formatting, so a percent sign in a file
    // name stays as it is.
    return QString(theApp.m_Multilingual.Output(text)).replace(QLatin1String("%s"), path);
}
QString notProjectPicture(const QString& path) { return fileLine(OutputText::NotAProjectPicture, path); }
} // namespace

// Returns the entry name, or an empty string after printing a line to the output. Callers can
// therefore stop on empty without reporting anything themselves.
QString CMyComboGridProperty::PictureNameOfFile(const QString& folder, const QString& path)
{
    CProjectManager& project = theApp.m_projectManager;
    QString relative = folder;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The comparison below needs one spelling: "Icons\Small" becomes "Icons/Small/" here. Case is
    // left to the compare calls.
    if (!relative.endsWith(QLatin1Char('/')))
        relative += QLatin1Char('/');
    const bool icons = relative.compare(CProjectManager::GetIconsRelDir(), Qt::CaseInsensitive) == 0;
    const bool pictures = relative.compare(CProjectManager::GetBkgImagesRelDir(), Qt::CaseInsensitive) == 0;
    const QFileInfo file(path);
    if ((!icons && !pictures) || !file.isFile()) {
        theApp.PrintOutput(notProjectPicture(path));
        return {};
    }
    // Canonical paths resolve links and "..", so the project's folder is recognised by whatever
    // route the user reached it. For a folder that does not exist the result is empty, and the
    // file is then treated as one from elsewhere.
    const QString own = QFileInfo(icons ? project.GetIconsDir() : project.GetBkgImagesDir()).canonicalFilePath();
    const QList<CUnit*>& list = icons ? project.GetIconList() : project.GetBkgImageList();
    if (!own.isEmpty() && file.canonicalPath() == own) {
        // A file of the project's folder names the entry whose file it is.
        const QString title = file.completeBaseName();
        // Only the last suffix is dropped from the title, so "a.b.bmp" looks for "a.b". The first
        // entry that matches wins. A file in the folder that belongs to no entry is refused, not
        // imported.
        for (const CUnit* u : list)
            if (u && u->GetFileName().compare(title, Qt::CaseInsensitive) == 0)
                return u->GetName();
        theApp.PrintOutput(notProjectPicture(path));
        return {};
    }
    // A file from elsewhere becomes a picture of the project first.
    const int id = icons ? project.m_iconTable.ImportPngImage(path) : project.AddBkgImage(path);
    // A negative id means the import failed; it yields the same empty name as an id without an
    // entry, so one test below covers both.
    const QString name = id < 0 ? QString()
                                : (icons ? project.m_iconTable.GetEntryNameById(id)
                                         : project.m_bkgImageTable.GetEntryNameById(id));
    if (name.isEmpty())
        theApp.PrintOutput(fileLine(OutputText::PictureNotImported, path));
    return name;
}

// True means a name was passed on, not that it was accepted, as the commit's outcome is not looked
// at. Cancelling and a refused file both give false and leave the value alone.
bool CMyComboGridProperty::OnClickBrowse(fw::CPropertyGridView* view)
{
    if (!m_bBrowseMode)
        return false;
    QString relative = m_strResourceFolder;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The dialog starts in the folder under the name it has, in any case.
    const QString folder = fw::ResolvePath(theApp.m_projectManager.GetProjectDir(), relative);
    m_bBrowsePressed = 1;
    const QString path =
        fw::GetOpenFileName(view, QString(), QStringLiteral("(*.bmp)|*.bmp||"), folder);
    // Cleared before the test for an empty path, so a cancelled dialog does not leave the flag
    // set.
    m_bBrowsePressed = 0;
    if (path.isEmpty())
        return false;
    // The value is the name of the project's picture, never a path: a file
    // of the folder names its entry, another file is imported, and one that
    // cannot be either is refused with a line in the output.
    const QString name = PictureNameOfFile(m_strResourceFolder, path);
    if (name.isEmpty())
        return false;
    if (view)
        view->CommitEdit(this, name);
    else if (GetOwner())
        GetOwner()->CommitValue(this, name);
    return true;
}

// The returned widget is the value editor itself, or in browse mode a box holding it and the
// button. The signal handlers keep a plain pointer to this property, so it has to outlive the
// editor.
QWidget* CMyComboGridProperty::CreateInPlaceEdit(fw::CPropertyGridView* view, QWidget* parent)
{
    QWidget* inner = nullptr;
    if (GetOptionCount() > 0 && IsAllowEdit()) {
        auto* edit = new CMyEditWithList(0, 0, 200, 20, parent);
        edit->SetItems(GetOptions());
        edit->setText(FormatProperty());
        // One edit is one commit: the focus that the editor loses as it
        // closes after an Enter or a pick ends no second edit (a refused
        // text would be said twice).
        const auto commit = [this, view, edit](const QString& text) {
            // Must come before CommitEdit: if that call closes the editor, the editingFinished
            // handler below finds the text unmodified and does not commit again.
            edit->setModified(false);
            view->CommitEdit(this, text);
        };
        QObject::connect(edit, &CMyEditWithList::itemChosen, view, commit);
        QObject::connect(edit, &QLineEdit::editingFinished, view, [this, edit, commit] {
            if (!KeepsEditOpen() && edit->isModified())
                commit(edit->text());
        });
        inner = edit;
        // A click on the value selects its text and drops the list.
        QTimer::singleShot(0, edit, [edit] {
            edit->selectAll();
            // ShowList does nothing while the editor is invisible, hence the wait for the event
            // loop, which gives the view time to show it. With the editor as context, the call is
            // dropped if the editor is deleted first.
            edit->ShowList();
        });
    } else {
        inner = fw::CreateDefaultEditor(this, view, parent);
        if (auto* combo = qobject_cast<QComboBox*>(inner); combo && !combo->isEditable())
            // A click anywhere on the value acts like a click on the button.
            QTimer::singleShot(0, combo, [combo] {
                if (combo->isVisible())
                    combo->showPopup();
            });
    }
    if (!m_bBrowseMode)
        return inner;
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The editor was made for the outer parent; moving it into the box means that deleting the box
    // deletes both.
    inner->setParent(box);
    layout->addWidget(inner, 1);
    auto* button = new QToolButton(box);
    button->setObjectName(QStringLiteral("browse"));
    // Three full stops: every installed font draws them, where a picture
    // character (a magnifying glass) would show an empty box.
    button->setText(QStringLiteral("..."));
    button->setEnabled(IsEnabled());
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, view, [this, view] { OnClickBrowse(view); });
    // Focus given to the box goes on to the value editor, so typing works at once.
    box->setFocusProxy(inner);
    return box;
}

// ---- CDlgPropertyGrid ----

CDlgPropertyGrid::CDlgPropertyGrid(const QString& name, const QVariant& value, const QString& description,
                                   const QString& libraryName)
    : CMyComboGridProperty(name, value, description), m_strLibraryName(libraryName)
{
}

bool CDlgPropertyGrid::OnClickButton(fw::CPropertyGridView* view)
{
    CIconLibPropertyDlg dialog(m_strLibraryName);
    if (fw::DoModal(dialog) != IDOK)
        return false;
    // The picker's "DI0012 " of the project's icons ends in a blank.
    const QString picked = dialog.m_strResult.trimmed();
    // A result of nothing but blanks is empty after trimming and counts as no pick.
    if (picked.isEmpty())
        return false;
    // A pick is the user's change like an edit: it is applied and undone
    // as one.
    if (view)
        view->CommitEdit(this, picked);
    else if (GetOwner())
        GetOwner()->CommitValue(this, picked);
    else
        SetValue(picked);
    return true;
}

QWidget* CDlgPropertyGrid::CreateInPlaceEdit(fw::CPropertyGridView* view, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The qualified call runs the base version instead of calling this override again. In browse
    // mode it returns a box with a button of its own, and this one's button is added beside it.
    QWidget* inner = CMyComboGridProperty::CreateInPlaceEdit(view, box);
    layout->addWidget(inner, 1);
    auto* button = new QToolButton(box);
    button->setText(QStringLiteral("..."));
    layout->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, view, [this, view] { OnClickButton(view); });
    box->setFocusProxy(inner);
    return box;
}

// ---- CMyPropertyGridColorProperty ----

CMyPropertyGridColorProperty::CMyPropertyGridColorProperty(const QString& name, fw::COLORREF_T colour, void* palette,
                                                           const QString& description, DWORD_PTR data)
    : fw::CMFCPropertyGridColorProperty(name, colour, palette, description, data)
{
}

QString CMyPropertyGridColorProperty::FormatProperty() const { return fw::FormatColourTriple(GetShownColor()); }

QWidget* CMyPropertyGridColorProperty::CreateInPlaceEdit(fw::CPropertyGridView* view, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("colour"));
    button->setText(FormatProperty());
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QObject::connect(button, &QToolButton::clicked, view, [this, view, button] {
        CMyColorPopupMenu menu(GetColor(), GetAutomaticColor(), GetAutomaticButtonText(), GetOtherButtonText(),
                               UsesStandardDialog(), button);
        menu.exec(button->mapToGlobal(QPoint(0, button->height())));
        // HasChoice is needed because GetChosenColor is 0 without a choice, which is also black.
        // The value is 0x00BBGGRR as an unsigned number: pure red is 255, pure blue 16711680.
        if (menu.HasChoice())
            view->CommitEdit(this, QVariant::fromValue<uint>(menu.GetChosenColor()));
    });
    return button;
}

// ---- CMyEditWithList ----

CMyEditWithList::CMyEditWithList(int left, int top, int right, int bottom, QWidget* parent)
    : QLineEdit(parent), m_host(QPoint(left, top), QPoint(right, bottom))
{
    m_pList = new QListWidget(this);
    // As a window of its own the list can reach beyond the grid, while the line edit still owns
    // it. It takes neither activation nor focus, so the keys keep going to the line edit.
    m_pList->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_pList->setAttribute(Qt::WA_ShowWithoutActivating);
    m_pList->setFocusPolicy(Qt::NoFocus);
    m_pList->installEventFilter(this);
    // textEdited reports typing but not setText, so taking an item into the line does not filter
    // the list again.
    connect(this, &QLineEdit::textEdited, this, &CMyEditWithList::onTextEdited);
    connect(m_pList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        setText(item->text());
        m_pList->hide();
        setFocus();
        // Emitted last, since the receiver commits the value and may close this editor.
        emit itemChosen(item->text());
    });
}

CMyEditWithList::~CMyEditWithList() = default;

void CMyEditWithList::SetItems(const QStringList& items)
{
    m_items = items;
    m_pList->setFont(font());
    // Row -1 selects nothing, so Enter pressed straight away keeps the present text.
    fillList(m_items, -1);
}

void CMyEditWithList::fillList(const QStringList& items, int selected)
{
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    m_pList->addItems(items);
    m_pList->setCurrentRow(selected);
    m_pList->setUpdatesEnabled(true);
}

QStringList CMyEditWithList::ShownItems() const
{
    QStringList out;
    for (int i = 0; i < m_pList->count(); ++i)
        out << m_pList->item(i)->text();
    return out;
}

// Counts in the rows shown after filtering, not in the full list given to SetItems.
int CMyEditWithList::SelectedIndex() const { return m_pList->currentRow(); }

bool CMyEditWithList::IsListShown() const { return m_pList->isVisible(); }

void CMyEditWithList::ShowList()
{
    if (!isVisible() || m_pList->count() == 0)
        return;
    // The corners 0 and 200 of the host rectangle are both inside it, so the list is at least 201
    // pixels wide, and wider for a wider line edit or longer texts.
    const int width = std::max({m_host.width(), this->width(), m_pList->sizeHintForColumn(0) + 24});
    const int rows = std::min(m_pList->count(), 16);
    // Row 0 stands for the height of each row: 40 items of 17 pixels show 16 rows, 16 * 17 + 4 =
    // 276 pixels high. An empty list has returned above.
    m_pList->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(width, rows * m_pList->sizeHintForRow(0) + 4)));
    m_pList->show();
}

bool CMyEditWithList::TakeSelection()
{
    QListWidgetItem* item = m_pList->currentItem();
    if (!item)
        return false;
    setText(item->text());
    setFocus();
    return true;
}

void CMyEditWithList::onTextEdited(const QString& text)
{
    // Hidden first, because ShowList returns early on an empty list: when nothing matches, the
    // drop-down stays closed.
    m_pList->hide();
    int selected = -1;
    const QStringList shown = fw::FilterTypeAhead(m_items, text, &selected);
    fillList(shown, selected);
    ShowList();
}

void CMyEditWithList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no current row this changes nothing and the typed text is what gets emitted. The
        // key does not reach QLineEdit, so itemChosen alone reports the Enter.
        TakeSelection();
        m_pList->hide();
        emit itemChosen(text());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int n = m_pList->count();
        if (n == 0)
            return;
        int row = m_pList->currentRow();
        // From no selection (-1) either arrow goes to row 0; at the last row, Down stays there.
        // The text changes only when the row is taken.
        row = event->key() == Qt::Key_Up ? std::max(0, row - 1) : std::min(n - 1, row + 1);
        m_pList->setCurrentRow(row);
        return;
    }
    case Qt::Key_Escape:
        m_pList->hide();
        break;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

bool CMyEditWithList::eventFilter(QObject* watched, QEvent* event)
{
    (void)watched;
    (void)event;
    // False lets the list handle its events as usual; true would swallow the clicks that
    // itemClicked depends on.
    return false;
}
