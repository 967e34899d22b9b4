// The resource tree's commands of sounds, icons, page pictures,
// animations, user files, the USB access lock and the font node: the tree
// side of each; the data work is the resource tables'.
#include "tree/CFileView.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "dialogs/CAniProperty.h"
#include "dialogs/CDlgSelectFont.h"
#include "dialogs/CDlgSetPwd.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectTexts.h"
#include "tree/CViewTree.h"
#include "tree/NodeImages.h"

#include <QTreeWidget>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

// Each entry is a label and its patterns parted by a bar, with a double bar as the end. Importing
// and replacing share the filter, for icons and page pictures alike.
const QString kPictureFilter = QStringLiteral(
    "All (*.bmp;*.jpg;*.png;*.gif)|*.bmp;*.jpg;*.png;*.gif|Bitmap file(*.bmp)|*.bmp|JPEG file(*.jpg)|*.jpg|"
    "PNG file(*.png)|*.png|GIF file(*.gif)|*.gif||");

enum : int { kTextFailed = 182 };
enum : int { kOutputDeleted = 3, kOutputSettingFont = 5 };
constexpr int kImageOpenLock = 21;
constexpr int kImageClosedLock = 22;

} // namespace

// ---- Sounds ----

void CFileView::OnImportWave()
{
    CProjectManager& p = project();
    QTreeWidgetItem* target = m_tree->currentItem();
    if (!target)
        return;
    const QStringList files = fw::GetOpenFileNames(this, QString(), QStringLiteral("Wave file (*.wav)|*.wav||"));
    if (files.isEmpty())
        return;
    for (const QString& file : files) {
        // A file that fails the check is passed over and the rest of the selection goes on; the
        // same holds for a sound that gets no id or cannot be copied.
        if (!p.m_waveInfo.CheckWaveFile(file))
            continue;
        // A path without a slash also works: lastIndexOf then gives -1, so the cut starts at 0 and
        // keeps the whole name.
        QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        // Four characters are cut off as the extension: "beep.wav" becomes "beep". The length test
        // keeps at least one character, so a bare ".wav" stays as it is.
        if (name.size() >= 5)
            name.chop(4);
        const int id = p.m_waveInfo.AddWave(name);
        if (id == -1)
            continue;
        // Id 7 and "beep" give "WAV007-beep". This text is the node text, the file name before
        // ".WAV" and what RemoveWave is given, so the three must stay alike. The name is joined on
        // after formatting, so a percent sign in it is not read as a format.
        const QString text = QString::asprintf("WAV%03d-", id) + name;
        // A sound whose file could not be copied in is not kept: the list
        // would name a sound the module never gets.
        const QString folder = p.GetWaveDir();
        QString error;
        if (!folder.isEmpty() && !fw::CopyFileAtomic(file, fw::FileIn(folder, text + QStringLiteral(".WAV")), &error)) {
            p.m_waveInfo.RemoveWave(text);
            theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::ErrorLine), {error}));
            continue;
        }
        insertNode(target, text, NODE_WAVE, true);
        // The sound list is saved with the project file: a sound taken is
        // a change of the project.
        p.m_bModified = 1;
    }
    target->setExpanded(true);
    theApp.RefreshProperties();
}

void CFileView::OnRemoveWave()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    // The sound list is saved with the project file: a sound removed is a
    // change of the project; a node whose entry is gone goes anyway.
    if (project().m_waveInfo.RemoveWave(item->text(0)))
        project().m_bModified = 1;
    // RemoveWave needs the node text, so the node is deleted after the table call.
    delete item;
    theApp.RefreshProperties();
}

// ---- Icons and page pictures ----

void CFileView::importPictures(bool icon)
{
    CProjectManager& p = project();
    const QStringList files = fw::GetOpenFileNames(this, QString(), kPictureFilter);
    if (files.isEmpty())
        return;
    // No node is inserted in this function. The selected node is noted before the first import, so
    // that it is in place as the insert target while the tables take the pictures.
    m_hInsertTarget = m_tree->currentItem();
    for (const QString& file : files) {
        if (icon)
            p.m_iconTable.ImportImage(file);
        else
            p.m_bkgImageTable.ImportPicture(file);
    }
    theApp.RefreshProperties();
}

void CFileView::OnImportIcon() { importPictures(true); }

void CFileView::OnImportBkgImage() { importPictures(false); }

void CFileView::OnNewIconFolder() { newFolder(NODE_ICON_FOLDER); }

void CFileView::OnNewBkgFolder()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    QTreeWidgetItem* folder = insertNode(selected, QStringLiteral("Folder"), NODE_BACKGROUND_FOLDER, true);
    selected->setExpanded(true);
    // The new folder becomes the current node, so the next command of the tree acts on it and not
    // on the node it was made in.
    m_tree->setCurrentItem(folder);
    project().m_bModified = 1;
}

void CFileView::OnDeleteIconFolder() { deleteFolder(); }
void CFileView::OnDeleteBkgFolder() { deleteFolder(); }

void CFileView::OnDeleteIcon()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    // The node goes whatever the table answers.
    p.DeleteIcon(item->text(0));
    delete item;
    theApp.RefreshProperties();
    p.m_bModified = 1;
}

void CFileView::OnDeleteBkgImage()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    const QString name = item->text(0);
    // The picture leaves the project before the open pages are refreshed below; in the other order
    // they would take up the deleted picture again.
    p.DeleteBkgImage(name);
    theApp.PrintOutput(theApp.m_Multilingual.Output(kOutputDeleted) + name);
    delete item;
    theApp.RefreshProperties();
    RefreshOpenPageBackgrounds();
    p.m_bModified = 1;
}

void CFileView::replacePicture(bool icon)
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const QString file = fw::GetOpenFileName(this, QString(), kPictureFilter);
    if (file.isEmpty())
        return;
    // The picture is replaced under the name it already has, so the node text stays and pages that
    // name it need no change. A refused file leaves the project unmarked.
    const bool replaced = icon ? p.m_iconTable.ReplaceImage(item->text(0), file)
                               : p.m_bkgImageTable.ReplacePicture(item->text(0), file);
    if (replaced) {
        // The name is unchanged, so an open page has no other sign that its picture is a new one.
        RefreshOpenPageBackgrounds();
        p.m_bModified = 1;
    }
}

void CFileView::OnReplaceIcon() { replacePicture(true); }

void CFileView::OnReplaceBkgImage() { replacePicture(false); }

// Each open work area is given its own background name again, which makes it take up the picture
// now stored under that name. A document without a work area is passed over.
void CFileView::RefreshOpenPageBackgrounds()
{
    for (CPageDocumentLink* document : theApp.GetPageDocuments())
        if (CWorkArea* area = document->GetWorkArea())
            area->SetBackgroundImage(area->m_strBkgImage, true);
}

// ---- Animations ----

void CFileView::OnCreateAnimation()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    if (!parent)
        return;
    // The id -1 means that no animation was made: a message box tells the user, and neither tree
    // nor project changes.
    const int id = p.NewAnimation();
    if (id == -1) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextFailed), QString(), MB_OK);
        return;
    }
    // The number is padded to three digits, so id 5 gives "ANI005". FindAnimation and
    // DeleteAnimation are later given this text, so it must keep the form the project looks up.
    QTreeWidgetItem* item = insertNode(parent, QString::asprintf("ANI%03d", id), NODE_ANIMATION, true);
    parent->setExpanded(true);
    m_tree->setCurrentItem(item);
    theApp.RefreshProperties();
    p.m_bModified = 1;
}

void CFileView::OnAnimationProperty()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    CAniPackage* animation = p.FindAnimation(item->text(0));
    if (!animation)
        return;
    // The dialog works on the project's own animation through the pointer, so there is no result
    // to copy back after OK.
    CAniProperty dialog(animation, &p, this);
    if (fw::DoModal(dialog) == IDOK)
        theApp.RefreshProperties();
}

void CFileView::OnDeleteAnimation()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    // The deletion itself is part of the condition. When the project refuses, the node stays,
    // unlike an icon's node, which goes in any case.
    if (!item || item->text(0).isEmpty() || !p.DeleteAnimation(item->text(0)))
        return;
    delete item;
    theApp.RefreshProperties();
    p.m_bModified = 1;
}

// ---- USB access lock ----

void CFileView::OnSetPassword()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    CDlgSetPwd dialog(this);
    // The dialog starts from the password in force. It is taken back after OK alone, so Cancel
    // leaves password, lock image and project as they were.
    dialog.m_strResult = p.m_strSysPassword;
    if (fw::DoModal(dialog) != IDOK)
        return;
    p.m_strSysPassword = dialog.m_strResult;
    setNodeImage(item, kImageClosedLock);
    p.m_bModified = 1;
}

void CFileView::OnDeletePassword()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // The lock image and the password change together, here and in OnSetPassword, as the image is
    // how the tree shows the state.
    setNodeImage(item, kImageOpenLock);
    p.m_strSysPassword.clear();
    p.m_bModified = 1;
}

// ---- Font node ----

void CFileView::OnSelectFont()
{
    // The font library's file dialog; a font chosen in it becomes the text
    // of the font node's first child (made when the node has none), which
    // the tree file keeps.
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    CDlgSelectFont dialog(this);
    // OK without a font name counts as Cancel, so a font chosen earlier is not replaced by an
    // empty text.
    if (fw::DoModal(dialog) != IDOK || dialog.GetFontName().isEmpty())
        return;
    const QString font = dialog.GetFontName();
    // The first child is used again when there is one, so choosing a second font changes the text
    // and does not add a second node.
    QTreeWidgetItem* child = node->child(0);
    if (child)
        child->setText(0, font);
    else
        child = insertNode(node, font, NODE_FONT_ITEM);
    node->setExpanded(true);
    theApp.PrintOutput(theApp.m_Multilingual.Output(kOutputSettingFont) + font);
    project().m_bModified = 1;
}

// ---- User files ----

void CFileView::OnAddUserFile()
{
    CProjectManager& p = project();
    QTreeWidgetItem* parent = m_tree->currentItem();
    if (!parent)
        return;
    // Cancel gives an empty list, so the loop does not run and the project stays unmarked.
    const QStringList files = fw::GetOpenFileNames(this, QString(), QStringLiteral("All(*.*)|*.*||"));
    for (const QString& file : files) {
        // A refused file has printed its own line.
        const QString text = p.m_usrBinTable.AddUserBin(file);
        if (text.isEmpty())
            continue;
        // The node takes the text the table answers and not the file's path, as OnDeleteUserFile
        // hands the node text back to the table to find the entry.
        QTreeWidgetItem* item = insertNode(parent, text, NODE_USRBIN_FILE, true);
        parent->setExpanded(true);
        m_tree->setCurrentItem(item);
        p.m_bModified = 1;
    }
}

void CFileView::OnDeleteUserFile()
{
    CProjectManager& p = project();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    if (!name.isEmpty() && p.m_usrBinTable.RemoveUserBin(name)) {
        // Removing a file can move those stored after it, so the offsets are worked out anew
        // first; the node texts, which show them, are refreshed after that.
        p.m_usrBinTable.RecalcOffsets();
        // The parent is read before the delete, as the item is gone afterwards. It is null for a
        // top-level node, which has no folder to refresh.
        QTreeWidgetItem* parent = item->parent();
        delete item;
        if (parent)
            RefreshUserFileTexts(parent);
        p.m_bModified = 1;
        return;
    }
    // A node with an empty text or without a table entry is still removed, but the project is not
    // marked, since the table did not change.
    delete item;
}

void CFileView::RefreshUserFileTexts(QTreeWidgetItem* folder)
{
    if (!folder)
        return;
    const CUsrBinTable& table = project().m_usrBinTable;
    for (int i = 0; i < folder->childCount(); ++i) {
        QTreeWidgetItem* child = folder->child(i);
        // The text is the offset in at least six upper-case hex digits, an underscore and the
        // name: offset 4096 and "a.bin" give "0x001000_a.bin". A child the table does not find
        // keeps its text.
        if (const __USR_BIN_INFO* entry = table.FindFile(child->text(0)))
            child->setText(0, QString::asprintf("0x%06X_", static_cast<unsigned>(entry->nOffset)) + entry->strName);
    }
}
