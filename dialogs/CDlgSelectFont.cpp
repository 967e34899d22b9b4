/*
 * Shows the importable font files of two folders as rows and lets the user import, delete or
 * choose one. Each showing resets the chosen name and refills the list from disk; after that,
 * import and delete change single rows themselves, so the list has to be kept in step with the
 * folders by hand. Choosing stores the row's font name before the dialog ends, and the caller
 * fetches it with GetFontName. Failures are printed to the program's output and leave the dialog
 * open.
 */
#include "dialogs/CDlgSelectFont.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/base/LayerText.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <unistd.h>

namespace {

// Positions of the messages in the output texts that theApp.m_Multilingual.Output looks up.
enum : int {
    kOutputImportFailed = 15,   // "ERROR:Import failed!"
    kOutputAlreadyThere = 19,   // "ERROR:Can not import, because the font file have existed!"
    kOutputNotAFontName = 20,   // "ERROR:Can not import this file, please check the file..."
};

// Constructing the item with the list as parent appends it and makes the list its owner. The font
// name drops only the last suffix, so "a.b.bin" gives "a.b".
void addRow(QTreeWidget* list, const QString& fileName)
{
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, fileName);
    item->setText(1, QFileInfo(fileName).completeBaseName());
}

} // namespace

CDlgSelectFont::CDlgSelectFont(QWidget* parent)
    : QDialog(parent), m_wndList(new QTreeWidget(this)), m_wndImport(new QPushButton(QStringLiteral("Import"), this)),
      m_wndDelete(new QPushButton(QStringLiteral("Delete"), this)),
      m_wndClose(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("SelectFont344"));
    setWindowTitle(QStringLiteral("Font_Lib files"));
    m_wndList->setObjectName(QStringLiteral("FontFiles1035"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndList);
    auto* row = new QHBoxLayout;
    row->addWidget(m_wndImport);
    row->addWidget(m_wndDelete);
    row->addStretch();
    row->addWidget(m_wndClose);
    layout->addLayout(row);
    resize(380, 360);
    connect(m_wndImport, &QPushButton::clicked, this, &CDlgSelectFont::OnBnClickedImport);
    connect(m_wndDelete, &QPushButton::clicked, this, &CDlgSelectFont::OnBnClickedDelete);
    connect(m_wndClose, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
    connect(m_wndList, &QTreeWidget::itemDoubleClicked, this, [this]() { OnChooseFont(); });
}

void CDlgSelectFont::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the list is already filled when the dialog
    // appears. A dialog shown a second time starts again with no chosen font and with the files
    // then on disk.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgSelectFont::keyPressEvent(QKeyEvent* event)
{
    // Enter chooses the current row; no button takes it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base call keeps QDialog from pressing a default button for the
        // same key. With no selected row, Enter does nothing.
        OnChooseFont();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgSelectFont::OnInitDialog()
{
    m_strFontName.clear();
    m_wndList->setRootIsDecorated(false);
    m_wndList->setAllColumnsShowFocus(true);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once: Delete works on all of them, while choosing takes the
    // current row alone.
    m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Grid lines between the cells.
    m_wndList->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"
                                            "QTreeView::item:selected { background: palette(highlight);"
                                            " color: palette(highlighted-text); }"));
    m_wndList->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Font Name")});
    m_wndList->header()->setStretchLastSection(false);
    m_wndList->setColumnWidth(0, 150);
    m_wndList->setColumnWidth(1, 150);
    FillFileList();
}

void CDlgSelectFont::FillFileList()
{
    m_wndList->clear();
    // The shipped files, then those the user imported; a name both hold is
    // listed once.
    QStringList listed;
    // The shipped folder comes first, so for a name in both folders the shipped file makes the row
    // and the user's file of that name is skipped as a duplicate.
    for (const QString& folder : {CFontLibrary::GetProgramFontFolder(), CFontLibrary::GetUserFontFolder()}) {
        for (const QString& file : fw::ListFolder(folder, fw::ListFiles)) {
            // The parse call needs somewhere to put the kind, but the value is not read here; only
            // whether the name parses matters.
            uint16_t kind = 0;
            if (listed.contains(file) || !CFontLibrary::ParseFontFileName(file, &kind, 0, 0))
                continue;
            listed.append(file);
            addRow(m_wndList, file);
        }
    }
}

void CDlgSelectFont::OnBnClickedImport()
{
    const QString path = fw::GetOpenFileName(this, QString(), QStringLiteral("BIN(*.bin)|*.bin||"));
    if (path.isEmpty())
        return;
    // Only the last part of the path counts from here on: it is checked, compared with both
    // folders and kept as the name of the imported file.
    const QString name = QFileInfo(path).fileName();
    uint16_t kind = 0;
    const CMultilingual& t = theApp.m_Multilingual;
    if (!CFontLibrary::ParseFontFileName(name, &kind, 0, 0)) {
        theApp.PrintOutput(t.Output(kOutputNotAFontName));
        return;
    }
    // The folder text is joined to the name without a separator, here and in the other methods, so
    // it has to end with one.
    const QString folder = CFontLibrary::GetUserFontFolder();
    // A name the shipped folder holds would be found there first.
    if (QFileInfo::exists(CFontLibrary::GetProgramFontFolder() + name) || QFileInfo::exists(folder + name)) {
        theApp.PrintOutput(t.Output(kOutputAlreadyThere));
        return;
    }
    QString why;
    if (!CFontLibrary::ImportUserFontFile(path, name, &why)) {
        theApp.PrintOutput(t.Output(kOutputImportFailed) + u' ' + why);
        return;
    }
    // Added only after the import succeeded. The test above found the name in neither folder, so
    // this cannot make a second row for it; the row goes to the end until the next refill.
    addRow(m_wndList, name);
}

void CDlgSelectFont::OnBnClickedDelete()
{
    // Only the user's files can go; a shipped file stays.
    const QString folder = CFontLibrary::GetUserFontFolder();
    // selectedItems returns a list of its own, so deleting an item inside the loop does not
    // disturb the iteration.
    for (QTreeWidgetItem* item : m_wndList->selectedItems()) {
        const QString name = item->text(0);
        // Selected rows of shipped files have no file in the user's folder and are passed over
        // without a message. The plain name test comes first, so that a name with a path in it is
        // not joined to the folder.
        if (!CFontLibrary::IsPlainFileName(name) || !QFileInfo(folder + name).isFile())
            continue;
        const QString path = folder + name;
        // A folder that cannot be written is said with its reason; the row
        // stays, as the file does.
        if (::unlink(QFile::encodeName(path).constData()) != 0) {
            // Saved at once, because the calls that build and print the message may change errno.
            const int why = errno;
            theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::ErrorLine),
                                               {fw::TextOf(fw::LayerText::CannotRemove, {path, FailureReasonText(why)})}));
            continue;
        }
        // If the shipped folder holds the same name, the row now stands for that file and has to
        // stay. Deleting the item also takes it out of the list.
        if (!QFileInfo::exists(CFontLibrary::GetProgramFontFolder() + name))
            delete item;
    }
}

void CDlgSelectFont::OnChooseFont()
{
    QTreeWidgetItem* item = m_wndList->currentItem();
    // The current row need not be selected, for example after Ctrl and a click took it out of the
    // selection; nothing is chosen then and the dialog stays open.
    if (!item || !item->isSelected())
        return;
    m_strFontName = item->text(1);
    done(IDOK);
}
