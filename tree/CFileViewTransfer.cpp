// The resource tree's transfer commands: background images, icons and
// animations copied through the private clipboard (also between running
// editors), and pages exported and imported as page packages.
#include "tree/CFileView.h"

#include "fw/files/FolderListing.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CClipboardTransfer.h"
#include "fw/files/PlainFileName.h"
#include "fw/ui/DialogHook.h"
#include "fw/files/FileFailure.h"
#include "project/ProjectTexts.h"
#include "tree/CViewTree.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Command numbers arrive at onTransferCommand, which runs the matching handler. The copy handlers
// turn the selected node's text into a path and give it to CClipboardTransfer. The paste handlers
// first check what kind of block the clipboard holds, then create the project entry and last add a
// node for it, so the tree follows the project. Export and import share one CImExportPage object,
// and import unpacks into a temporary folder before it touches the project. Results are reported
// as lines in the output.
CProjectManager& project() { return theApp.m_projectManager; }
const QString& output(int n) { return theApp.m_Multilingual.Output(n); }

// Cuts at the last dot, so "logo.v2.bmp" gives "logo.v2". A name without a dot gives an empty
// title, not the name itself.
QString fileTitle(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

} // namespace

// True means that the number belongs to this group, even if the handler then did nothing because
// no node was selected or a dialog was cancelled.
bool CFileView::onTransferCommand(UINT id)
{
    switch (id) {
    // Clipboard.
    case 33097: OnCopyBkgImage(); return true;
    case 33101: OnCopyIcon(); return true;
    case 33103: OnCopyAnimation(); return true;
    case 33095: OnPasteBkgImage(); return true;
    case 33098: OnPasteIcon(); return true;
    case 33104: OnPasteAnimation(); return true;
    // Lua scripts and icon libraries.
    case 33196: OnAddLuaFile(); return true;
    case 33226: OnNewLuaFile(); return true;
    case 33194: OnOpenLua(); return true;
    case 33197: OnDeleteLua(); return true;
    case 33212: OnCreateIconLibrary(); return true;
    case 33213: OnImportIconLibrary(); return true;
    case 33214: OnEditIconLibrary(); return true;
    case 33215: OnExportIconLibrary(); return true;
    case 33210: OnDeleteIconLibrary(); return true;
    // Page packages.
    case 33125: OnImportPage(); return true;
    case 33126: OnExportPage(); return true;
    default: return false;
    }
}

// ---- Copy ----

void CFileView::OnCopyBkgImage()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    CProjectManager& p = project();
    const QString text = item->text(0);
    // The project looks up the file name from the node text; an empty result means there is
    // nothing to copy.
    const QString file = p.GetBkgImageFileName(text);
    if (file.isEmpty())
        return;
    // The source is read under its own file name, but the node text is passed as the name of the
    // copy. Only a result of 1 counts as success and prints the line.
    if (CClipboardTransfer::CopyBackgroundImage(fw::FileIn(p.GetBkgImagesDir(), file + QStringLiteral(".bmp")),
                                                text + QStringLiteral(".bmp")) == 1)
        theApp.PrintOutput(output(7));
}

void CFileView::OnCopyIcon()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    CProjectManager& p = project();
    const QString text = item->text(0);
    // Here the icon table itself resolves the node text; the rest works as for background images.
    const QString file = p.m_iconTable.GetEntryFileName(text);
    if (file.isEmpty())
        return;
    if (CClipboardTransfer::CopyIcon(fw::FileIn(p.GetIconsDir(), file + QStringLiteral(".bmp")), text + QStringLiteral(".bmp")) ==
        1)
        theApp.PrintOutput(output(7));
}

void CFileView::OnCopyAnimation()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const QString text = item->text(0);
    // The first six characters, as in "ANI007", name the animation's folder, so a shorter text
    // cannot be copied.
    if (text.left(6).size() < 6)
        return;
    // The folder under the name it has, in whatever case.
    if (CClipboardTransfer::CopyAnimation(fw::FileIn(project().GetAnimationsDir(), text.left(6)) + u'/', text) == 1)
        theApp.PrintOutput(output(7));
}

// ---- Paste ----

namespace {

// The picture of a picture or icon block as a new entry of the table; the
// node text "DP%04d-@" / "DI%04d-@" + the pasted file's title, or empty.
QString pastePicture(bool icon)
{
    CProjectManager& p = project();
    const bool holds = icon ? CClipboardTransfer::HasIcon() : CClipboardTransfer::HasBackgroundImage();
    QString text;
    // The file is fetched only when the block is of the requested kind, so an icon is not pasted
    // as a background image or the other way round.
    const QString path = holds ? CClipboardTransfer::PasteFile() : QString();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // A negative id means the table did not take the picture; the text then stays empty and
        // the caller adds no node. With id 7, a pasted "logo.bmp" gives "DP0007-@logo".
        const int id = icon ? p.m_iconTable.AddImage(path) : p.m_bkgImageTable.AddPicture(path);
        if (id < 0)
            theApp.PrintOutput(output(icon ? 8 : 9));
        else
            text = QStringLiteral("%1%2-@").arg(QLatin1String(icon ? "DI" : "DP")).arg(id, 4, 10, QLatin1Char('0')) +
                   fileTitle(path);
    }
    // Runs on every path, also when nothing was pasted. It has to come after the table has taken
    // the picture from the path.
    CClipboardTransfer::ClearClipDir();
    return text;
}

} // namespace

void CFileView::pastePictureNode(bool icon)
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    // Checked before pasting, because pastePicture adds to the table and the new entry would
    // otherwise have no node.
    if (!selected)
        return;
    const QString text = pastePicture(icon);
    if (!text.isEmpty())
        addChangedNode(selected, text, icon ? NODE_ICON : NODE_BACKGROUND);
}

void CFileView::OnPasteBkgImage() { pastePictureNode(false); }

void CFileView::OnPasteIcon() { pastePictureNode(true); }

void CFileView::OnPasteAnimation()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    // Both conditions come before NewAnimation, so that a paste with nothing to insert does not
    // use up an animation.
    if (!selected || !CClipboardTransfer::HasAnimation())
        return;
    CProjectManager& p = project();
    const int id = p.NewAnimation();
    if (id < 0)
        return;
    QString name = QStringLiteral("ANI%1").arg(id, 3, 10, QLatin1Char('0'));
    if (CAniPackage* package = p.FindAnimation(name)) {
        QStringList frames;
        QString copiedName;
        if (CClipboardTransfer::PasteAnimation(fw::FileIn(p.GetAnimationsDir(), name) + u'/', frames, copiedName)) {
            for (const QString& frame : frames)
                package->AddFrame(frame);
            // The frames keep the size they were copied with.
            std::vector<ClipboardFile> files;
            // The block is unpacked a second time just for the dimensions. Those of the first file
            // are used for the whole animation; without frames the package keeps the size it has.
            if (!frames.isEmpty() && CClipboardTransfer::UnpackAnimationBlock(CClipboardTransfer::GetBlock(), files) &&
                !files.empty()) {
                package->m_nWidth = static_cast<int>(files.front().width);
                package->m_nHeight = static_cast<int>(files.front().height);
            }
            // The copied name comes from any program's clipboard: one the
            // project file's reader would refuse is not taken.
            if (copiedName.size() > 6) {
                // The copied number is replaced by the new one: "ANI003-@spin" pasted as animation
                // 7 becomes "ANI007-@spin". If the result is refused, the name stays "ANI007".
                const QString copied = name + copiedName.mid(6);
                if (fw::IsPlainFileName(copied))
                    name = copied;
                else
                    theApp.PrintOutput(FillTextMarkers(theApp.m_Multilingual.Output(OutputText::NameNotTaken),
                                                       {copied, theApp.m_Multilingual.Output(OutputText::PlainNameRule)}));
            }
            package->SetName(name);
        }
    }
    // Also reached when the frames could not be pasted; the node then shows the bare name of the
    // new animation.
    addChangedNode(selected, name, NODE_ANIMATION);
}

// ---- Page packages ----

CImExportPage& CFileView::ImExportPage()
{
    // Created on first use and owned by the view, so the returned reference must not outlive it.
    if (!m_pImExportPage)
        m_pImExportPage = std::make_unique<CImExportPage>(this);
    return *m_pImExportPage;
}

void CFileView::OnExportPage()
{
    CProjectManager& p = project();
    // The screen size is proposed as the file name, for example "800x480".
    const QString proposed = QStringLiteral("%1x%2").arg(p.m_nScreenWidth).arg(p.m_nScreenHeight);
    const QString path = fw::GetSaveFileName(this, QString(), QStringLiteral("(*.kbd)|*.kbd|All Files(*.*)|*.*||"),
                                             QStringLiteral(".kbd"), proposed);
    if (path.isEmpty())
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    CImExportPage& package = ImExportPage();
    // The question appears only when the check fails, and any answer but Yes ends the export
    // before a package is written.
    if (!package.CheckPageForExport(name) &&
        fw::MessageBox(this, output(76), QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    theApp.PrintOutput(package.ExportPackage(path, name) ? output(16) : output(17));
}

void CFileView::OnImportPage()
{
    const QString path = fw::GetOpenFileName(this, QString(), QStringLiteral("(*.kbd)|*.kbd||"));
    if (path.isEmpty())
        return;
    CImExportPage& package = ImExportPage();
    // The package is opened only inside a private folder of this import,
    // which goes with everything left in it when the import ends.
    QTemporaryDir folder;
    // Stays false unless the import runs to its end with nothing left out, so the early failures
    // need not set it.
    bool ok = false;
    if (!folder.isValid()) {
        theApp.PrintOutput(FillTextMarkers(output(OutputText::ErrorLine),
                                           {folder.errorString().isEmpty() ? FailureReasonText(fw::kReasonUntold)
                                                                           : folder.errorString()}));
    } else if (!package.ExtractPackage(path, folder.path() + QStringLiteral("/"))) {
        theApp.PrintOutput(
            FillTextMarkers(output(OutputText::ErrorLineOfFile), {QFileInfo(path).fileName(), package.Error()}));
    } else {
        const bool imported = package.ImportPackage(folder.path() + QStringLiteral("/"), m_tree->currentItem()) != 0;
        if (!imported && !package.Error().isEmpty())
            theApp.PrintOutput(FillTextMarkers(output(OutputText::ErrorLine), {package.Error()}));
        // What came in stays in the project, whatever was left out.
        if (imported || !package.Imported().isEmpty())
            project().m_bModified = 1;
        for (const QString& line : package.LeftOutPictures())
            theApp.PrintOutput(line);
        // Stricter than the test for the modified flag: an import that left out one picture marks
        // the project as modified, prints that picture's line and still ends with text 15, not 13.
        ok = imported && package.LeftOutPictures().isEmpty();
    }
    theApp.PrintOutput(output(ok ? 13 : 15));
}
