/*
 * Edits the icons of one library directly: imports, deletions, replacements and number changes act
 * on the picture files, the library's icon list and its set of used numbers as they happen. Those
 * three and the list items must agree, and the number in an item's text is the link from a
 * selected item back to its icon. Thumbnails come from a background loader, which most commands
 * stop before touching files; RebuildIconList then starts it afresh. As nothing is held back,
 * every way of closing ends like OK.
 */
#include "dialogs/CLibIconSetDlg.h"

#include "dialogs/CThumbnailList.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgInputNumber.h"
#include "dialogs/CDlgTips.h"
#include "dialogs/CLibIconIDOccupiedDlg.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/ImageIO.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"
#include "project/ProjectTexts.h"
#include "resources/ClibIconTable.h"
#include "resources/ResourceTexts.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// Texts of the resource tree area.
enum : int {
    kTextIllegalId = 16, kTextIconImportFailed = 19, kTextIdTooLarge = 24, kTextNormal = 28, kTextCompressed = 29,
    kTextImportIconId = 30, kTextProperty = 31,
};
// Numbers are only unique within their text table, so each constant must go to the lookup named
// beside it.
constexpr int kTextImportImages = 2; // dialogs
constexpr int kTextOk = 7;           // dialogs
constexpr int kTextSetIdExists = 6;  // output
constexpr int kMenuDelete = 8, kMenuSetId = 9, kMenuReplace = 15; // context menus

const QString kFilter = QStringLiteral("All (*.bmp;*.jpg;*.png;*.gif)|*.bmp;*.jpg;*.png;*.gif|Bitmap file(*.bmp)|*.bmp|"
                                       "JPEG file(*.jpg)|*.jpg|PNG file(*.png)|*.png|GIF file(*.gif)|*.gif||");
constexpr int kIdLimit = 10000;     // icon numbers are below it
constexpr int kMaxImportFiles = 10000;
constexpr int kMaxFramesOfOneFile = 1024;
// Three letters, four digits and a four-character extension, as in "LDI0012.png".
constexpr qsizetype kIconFileNameLength = 11;

// 12 gives "LDI0012". Numbers below 10000 always make seven characters, which the left(7) and
// prefix comparisons depend on.
QString iconKey(int id) { return QString::asprintf("LDI%04d", id); }

QString itemText(const QString& fileName, int w, int h)
{
    // "LDI0012.png" at 32 by 32 becomes "LDI0012 32x32"; idOfItem relies on the digits standing at
    // positions 3 to 6.
    return fileName.left(7) + QStringLiteral(" %1x%2").arg(w).arg(h);
}

// The four digits after "LDI" of an item text.
int idOfItem(const QListWidgetItem* item) { return item->text().mid(3, 4).toInt(); }

QString fillNumber(const QString& text, int n) { return FillTextMarkers(text, {QString::number(n)}); }

// Takes the first frame out of the reader, so the caller's next Next() gives the second. The
// frame's own size serves when the reader reports none.
QSize sizeOf(fw::gfx::ImageFrameReader& reader, QImage* first)
{
    *first = reader.Next();
    return reader.Size().isValid() ? reader.Size() : first->size();
}

} // namespace

CLibIconSetDlg::CLibIconSetDlg(ClibIconPackage* library, CResourceHost* host, QWidget* parent)
    : QDialog(parent),
      m_pLibrary(library),
      m_pHost(host ? host : &theApp.m_projectManager),
      m_wndIcons(new CThumbnailList(this)),
      m_wndStartId(new QLineEdit(this)),
      m_wndStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("LibIconSet557"));
    const CMultilingual& t = theApp.m_Multilingual;
    // A null library is accepted: the title lacks the name, the list stays empty and the commands
    // return early.
    setWindowTitle((library ? library->GetName() : QString()) + QLatin1Char(' ') + t.Tree(kTextProperty));
    m_wndIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The length is not limited: a longer number, pasted or typed, is
    // refused with the range's line, never cut to its first four digits.
    fw::TakeWholeNumbers(m_wndStartId, 0, kIdLimit - 1);

    auto* import = new QPushButton(t.Dialog(kTextImportImages), this);
    auto* ok = new QPushButton(t.Dialog(kTextOk), this);
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(import);
    row->addWidget(new QLabel(t.Tree(kTextImportIconId) + QLatin1Char(':'), this));
    row->addWidget(m_wndStartId);
    row->addWidget(m_wndStatus, 1);
    row->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndIcons, 1);
    layout->addLayout(row);
    resize(860, 480);

    connect(import, &QPushButton::clicked, this, &CLibIconSetDlg::OnImportIcons);
    connect(ok, &QPushButton::clicked, this, &CLibIconSetDlg::OnOk);
    connect(m_wndIcons, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // With several icons selected the status line keeps its last text, as it can describe only
        // one.
        if (m_wndIcons->selectedItems().size() == 1)
            ShowIconStatus(item);
    });

    // Proposes the number after the last list entry: 41 there gives 42.
    if (m_pLibrary && !m_pLibrary->GetIcons().isEmpty())
        m_nStartId = m_pLibrary->GetIcons().back()->m_nId + 1;
    fillControls();
    RebuildIconList();
}

// Ends the worker before the members it reports to are destroyed.
CLibIconSetDlg::~CLibIconSetDlg() { WaitForThumbnailLoader(); }

void CLibIconSetDlg::fillControls() { m_wndStartId->setText(QString::number(m_nStartId)); }

QString CLibIconSetDlg::StatusText() const { return m_wndStatus->text(); }

// False when the field holds no whole number, with *id untouched. The range is left to the caller,
// and clamping keeps a huge number out of range instead of letting the cast wrap it into range.
bool CLibIconSetDlg::readStartId(int* id)
{
    qlonglong value = 0;
    if (!fw::ReadWholeNumber(m_wndStartId, &value))
        return false;
    // Beyond what an int holds is as far beyond the range.
    *id = static_cast<int>(std::clamp<qlonglong>(value, INT_MIN, INT_MAX));
    return true;
}

void CLibIconSetDlg::WaitForThumbnailLoader()
{
    m_loader.Wait();
    // Batches still queued from that worker are passed over.
    ++m_nGeneration;
    // The last batch of the stopped run will be ignored, so the flag has to be cleared here.
    m_bPending = false;
}

// Appends one batch to the list unless it belongs to an earlier run. Pictures without a thumbnail
// get no item.
void CLibIconSetDlg::deliver(int generation, const QList<CThumbnailLoader::Thumbnail>& batch, bool last)
{
    if (generation != m_nGeneration)
        return;
    QList<QListWidgetItem*> items;
    for (const CThumbnailLoader::Thumbnail& t : batch)
        if (!t.image.isNull())
            items << new QListWidgetItem(QIcon(QPixmap::fromImage(t.image)), t.text);
    m_wndIcons->AppendItems(items);
    // -1 means no item has appeared yet in this run; the elapsed time is taken once, at the first
    // batch that shows something.
    if (m_nFirstPaintMs < 0 && m_wndIcons->count() > 0) {
        m_nFirstPaintMs = m_loadClock.elapsed();
        m_wndIcons->viewport()->update();
    }
    if (last)
        m_bPending = false;
}

// Fills the list again from the library. The old run is stopped first, or its batches would land
// among the new items.
void CLibIconSetDlg::RebuildIconList()
{
    WaitForThumbnailLoader();
    m_wndIcons->clear();
    if (!m_pLibrary)
        return;
    const QString folder = m_pLibrary->GetFolder();
    QList<CThumbnailLoader::Job> jobs;
    for (CIconLibraryPic* icon : m_pLibrary->GetIcons()) {
        // Only the file name of the stored path is kept and looked up in the library's present
        // folder, so the paths follow a folder that has moved.
        icon->m_strPath = fw::FileIn(folder, icon->m_strPath.right(kIconFileNameLength));
        jobs.append({icon->m_strPath, itemText(QFileInfo(icon->m_strPath).fileName(), icon->m_nWidth, icon->m_nHeight)});
    }
    m_bPending = true;
    m_nFirstPaintMs = -1;
    m_loadClock.start();
    // The callback holds the number of this run by value, for deliver to compare with the current
    // one.
    const int generation = m_nGeneration;
    m_loader.Start(std::move(jobs), this, [this, generation](const QList<CThumbnailLoader::Thumbnail>& batch, bool last) {
        deliver(generation, batch, last);
    });
}

void CLibIconSetDlg::appendItem(const QString& text, const QImage& thumbnail)
{
    m_wndIcons->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), text));
}

// With the size limit disabled an icon may cover the whole screen: 800 by 480 allows 384000
// pixels.
qint64 CLibIconSetDlg::pixelLimit() const
{
    const int screen = m_pHost->GetScreenWidth() * m_pHost->GetScreenHeight();
    return m_pHost->GetIconSizeLimitDisable() ? screen : IconPixelLimit(screen);
}

bool CLibIconSetDlg::fitsScreen(const QSize& size) const
{
    // Each side must fit as well as the area, since a long thin picture can have few pixels. The
    // area is computed in 64 bits so that large sides cannot overflow.
    return size.width() <= m_pHost->GetScreenWidth() && size.height() <= m_pHost->GetScreenHeight() &&
           qint64(size.width()) * size.height() <= pixelLimit();
}

QString CLibIconSetDlg::tooLargeText(const QString& path, const QSize& size) const
{
    return ImageTooLargeText(path, size, m_pHost->GetScreenWidth(), m_pHost->GetScreenHeight(), pixelLimit());
}

// Clears a number for reuse: file, library entry, used mark and list items. The mark goes even if
// no icon has the number, so a caller that wants to keep it must insert it again.
void CLibIconSetDlg::removeIconById(int id)
{
    CIconLibraryPic* icon = nullptr;
    if (m_pLibrary->FindIcon(id, &icon)) {
        // The file goes first, while the entry that holds its path still exists.
        QFile::remove(icon->m_strPath);
        m_pLibrary->RemoveIcon(id);
    }
    m_pLibrary->GetUsedIds().Remove(id);
    const QString key = iconKey(id);
    // Runs backwards because taking a row out moves the later ones up. takeItem passes ownership
    // to the caller, hence the delete.
    for (int i = m_wndIcons->count() - 1; i >= 0; --i)
        if (m_wndIcons->item(i)->text().startsWith(key))
            delete m_wndIcons->takeItem(i);
}

// Returns a number already marked as used, -1 if the user cancelled, or kIdLimit if none below the
// limit is to be had. A caller that cannot use the number must remove the mark.
int CLibIconSetDlg::AssignIconId(const QString& fileName, int fileCount)
{
    qsizetype digits = 0;
    // Only ASCII digits count; isDigit alone would also accept those of other scripts.
    while (digits < fileName.size() && fileName[digits].isDigit() && fileName[digits].unicode() < 128)
        ++digits;
    // Leading digits of the file name override the running number: "0123_a.png" asks for 123. More
    // than five digits go straight to the limit, which keeps toInt within an int.
    if (digits > 0)
        m_nStartId = digits > 5 ? kIdLimit : std::min(fileName.left(digits).toInt(), kIdLimit);
    if (m_nStartId >= kIdLimit)
        return kIdLimit;
    CIDFactory& used = m_pLibrary->GetUsedIds();
    if (!used.Contains(m_nStartId)) {
        used.Insert(m_nStartId);
        return m_nStartId++;
    }
    // 0 means that no answer has been remembered during this import, so the user is asked.
    int choice = m_nRememberedChoice;
    bool consecutive = true;
    if (choice == 0) {
        CLibIconIDOccupiedDlg ask(m_nStartId, this);
        if (fw::DoModal(ask) != IDOK || ask.m_nChoice == 0)
            return -1;
        choice = ask.m_nChoice;
        consecutive = ask.m_bConsecutive != 0;
        if (ask.m_bRemember)
            m_nRememberedChoice = choice;
    }
    if (choice == 1) {
        // This also drops the used mark, so the number is marked again at once.
        removeIconById(m_nStartId);
        used.Insert(m_nStartId);
        return m_nStartId++;
    }
    // Consecutive numbering looks for a gap sized by the number of files, otherwise the first free
    // number will do.
    const int id = consecutive ? used.FirstFreeRun(fileCount) : used.FirstFreeId();
    if (id >= kIdLimit)
        return kIdLimit;
    used.Insert(id);
    // Later files without a number in their name carry on after this one.
    m_nStartId = id + 1;
    return id;
}

// Imports the chosen files frame by frame. A refused file is reported in the output and skipped,
// so the others still come in.
void CLibIconSetDlg::OnImportIcons()
{
    if (!m_pLibrary)
        return;
    const CMultilingual& t = theApp.m_Multilingual;
    int start = 0;
    if (!readStartId(&start) || start < 0 || start > 9999) {
        // The line names the number as typed, also one beyond what an int holds.
        const QString typed = m_wndStartId->text();
        fw::MessageBox(this, FillTextMarkers(t.Tree(kTextIllegalId), {typed.isEmpty() ? QString::number(start) : typed}));
        return;
    }
    m_nStartId = start;
    // A remembered answer holds for one import only; it is cleared again at the end.
    m_nRememberedChoice = 0;
    QStringList paths = fw::GetOpenFileNames(this, QString(), kFilter);
    if (paths.isEmpty())
        return;
    paths = paths.mid(0, kMaxImportFiles);
    // Must be asked before the wait, which clears the pending flag. The list of an interrupted run
    // is incomplete and is rebuilt at the end.
    const bool interrupted = IsLoading();
    WaitForThumbnailLoader();
    const QString folder = m_pLibrary->GetFolder();
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        // A file the picture reader refuses, or whose first frame does not
        // decode, is refused for the reason every picture path gives.
        fw::gfx::ImageFrameReader reader(path);
        if (!reader.IsOk()) {
            theApp.PrintOutput(PictureRefusedText(reader.Error()));
            continue;
        }
        QImage frame;
        const QSize size = sizeOf(reader, &frame);
        if (frame.isNull() || !size.isValid()) {
            theApp.PrintOutput(PictureRefusedText(reader.Error().isEmpty() ? PictureCutShortText(path) : reader.Error()));
            continue;
        }
        // The size is checked before a number is assigned, so an oversized picture never replaces
        // an icon or uses up a number.
        if (!fitsScreen(size)) {
            theApp.PrintOutput(tooLargeText(path, size));
            continue;
        }
        if (IsCutShortPicture(path, frame)) {
            theApp.PrintOutput(PictureRefusedText(PictureCutShortText(path)));
            continue;
        }
        // A picture with alpha, the frames of a GIF with a transparent
        // colour among them, is kept and compiled as a PNG one.
        QString extension = path.right(4);
        if (frame.hasAlphaChannel() && frame.depth() == 32)
            extension = QStringLiteral(".png");
        const QString fileName = QFileInfo(path).fileName();
        // Each frame becomes an icon of its own. A continue in the body still fetches the next
        // frame, so a failure skips one frame and not the file.
        for (int k = 0; k < kMaxFramesOfOneFile && !frame.isNull(); ++k, frame = reader.Next()) {
            // Brings every frame to the size found for the file, the size also recorded in the
            // library.
            const QImage picture = fw::gfx::DrawStretched(frame, size, QImage::Format_ARGB32);
            const int id = AssignIconId(fileName, int(paths.size()));
            if (id < 0) {
                theApp.PrintOutput(path + QLatin1Char(' ') + t.Tree(kTextIconImportFailed));
                continue;
            }
            if (id >= kIdLimit) {
                theApp.PrintOutput(path + t.Tree(kTextIdTooLarge));
                continue;
            }
            // Over a picture of that name in another case, never beside it.
            const QString file = fw::FileIn(folder, iconKey(id) + extension);
            if (!fw::gfx::SaveImage(picture, file, fw::gfx::SaveFormatForExtension(extension))) {
                // AssignIconId has marked the number, so a failed save gives it back.
                m_pLibrary->GetUsedIds().Remove(id);
                theApp.PrintOutput(path + QLatin1Char(' ') + t.Tree(kTextIconImportFailed));
                continue;
            }
            if (extension == QLatin1String(".bmp"))
                m_pHost->FlattenTransparentImage(file);
            // Avoids a second entry for a number the library already lists.
            if (!m_pLibrary->FindIcon(id))
                m_pLibrary->AddIcon(id, size.width(), size.height(), file);
            // Made from the saved file, so the list shows the picture as it was stored, after any
            // flattening.
            QImage thumbnail = CThumbnailLoader::MakeThumbnail(file);
            appendItem(itemText(QFileInfo(file).fileName(), size.width(), size.height()), thumbnail);
        }
    }
    m_nRememberedChoice = 0;
    fillControls();
    m_pHost->SetModified();
    if (interrupted)
        RebuildIconList();
}

// Walks the rows so that the result is in list order, whatever the order in which the items were
// selected.
QList<QListWidgetItem*> CLibIconSetDlg::selectedInOrder() const
{
    QList<QListWidgetItem*> items;
    for (int i = 0; i < m_wndIcons->count(); ++i)
        if (m_wndIcons->item(i)->isSelected())
            items << m_wndIcons->item(i);
    return items;
}

void CLibIconSetDlg::OnDeleteIcons()
{
    if (!m_pLibrary)
        return;
    // No worker is left reading the files when they are removed.
    WaitForThumbnailLoader();
    const QList<QListWidgetItem*> items = selectedInOrder();
    // The items stay valid throughout, as the loop changes the library only and the list is
    // cleared later by RebuildIconList.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const QString key = items[i]->text().left(7);
        for (const CIconLibraryPic* icon : m_pLibrary->GetIcons()) {
            // Matches the item's seven-character key against the file name, not against m_nId.
            if (!icon->m_strPath.right(kIconFileNameLength).startsWith(key))
                continue;
            // The number is copied first because the entry should not be read after RemoveIcon.
            const int id = icon->m_nId;
            QFile::remove(icon->m_strPath);
            m_pLibrary->GetUsedIds().Remove(id);
            m_pLibrary->RemoveIcon(id);
            // Leaves right after the removal, so the loop never goes on over a changed list.
            break;
        }
    }
    m_pHost->SetModified();
    RebuildIconList();
}

// Puts a new picture under an existing number and returns 1, or 0 if the icon is missing or the
// picture is refused. The library entry is changed only after the new file has been saved.
int CLibIconSetDlg::ReplaceIconPicture(const QString& path, int id)
{
    CIconLibraryPic* icon = nullptr;
    if (!QFileInfo(path).isFile() || !m_pLibrary->FindIcon(id, &icon))
        return 0;
    fw::gfx::ImageFrameReader reader(path);
    if (!reader.IsOk()) {
        theApp.PrintOutput(PictureRefusedText(reader.Error()));
        return 0;
    }
    QImage frame;
    const QSize size = sizeOf(reader, &frame);
    if (frame.isNull() || !size.isValid()) {
        theApp.PrintOutput(PictureRefusedText(reader.Error().isEmpty() ? PictureCutShortText(path) : reader.Error()));
        return 0;
    }
    if (!fitsScreen(size)) {
        theApp.PrintOutput(tooLargeText(path, size));
        return 0;
    }
    if (IsCutShortPicture(path, frame)) {
        theApp.PrintOutput(PictureRefusedText(PictureCutShortText(path)));
        return 0;
    }
    // Every frame goes to the same file, so the last one remains.
    QImage last = frame;
    // Starts at 1 because sizeOf has taken the first frame; the limit bounds a file with very many
    // frames.
    for (int k = 1; k < kMaxFramesOfOneFile; ++k) {
        const QImage next = reader.Next();
        if (next.isNull())
            break;
        last = next;
    }
    // The frames of a GIF with a transparent colour are kept as a PNG, as
    // they are imported.
    QString extension = path.right(4);
    if (extension.compare(QLatin1String(".gif"), Qt::CaseInsensitive) == 0 && last.hasAlphaChannel())
        extension = QStringLiteral(".png");
    // Over the picture of that name in whatever case it has: on a disk that
    // ignores case the old one is the new one's file.
    const QString file = fw::FileIn(m_pLibrary->GetFolder(), iconKey(id) + extension);
    const QImage picture = fw::gfx::DrawStretched(last, size, QImage::Format_ARGB32);
    if (!fw::gfx::SaveImage(picture, file, fw::gfx::SaveFormatForExtension(extension)))
        return 0;
    if (extension == QLatin1String(".bmp"))
        m_pHost->FlattenTransparentImage(file);
    // The old picture goes only once the new one is there.
    if (icon->m_strPath != file)
        QFile::remove(icon->m_strPath);
    icon->m_strPath = file;
    icon->m_nWidth = size.width();
    icon->m_nHeight = size.height();
    // Two per pixel: 32 by 32 gives 2048.
    icon->m_nSize = size.width() * size.height() * 2;
    return 1;
}

void CLibIconSetDlg::OnReplaceIcons()
{
    if (!m_pLibrary)
        return;
    const QString path = fw::GetOpenFileName(this, QString(), kFilter);
    if (path.isEmpty())
        return;
    WaitForThumbnailLoader();
    const QList<QListWidgetItem*> items = selectedInOrder();
    // The item texts supply the numbers, and they stay as they are until the rebuild below reads
    // the new sizes and thumbnails.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        ReplaceIconPicture(path, idOfItem(items[i]));
    m_pHost->SetModified();
    RebuildIconList();
}

// Renumbers the first selected icon by renaming its file and entering it again under the new
// number.
void CLibIconSetDlg::OnSetIconId()
{
    const QList<QListWidgetItem*> items = selectedInOrder();
    if (!m_pLibrary || items.isEmpty())
        return;
    if (CDlgTips::s_bShowChangeIdWarning) {
        CDlgTips tips(this);
        if (fw::DoModal(tips) != IDOK)
            return;
    }
    QListWidgetItem* item = items.first();
    const int oldId = idOfItem(item);
    CDlgInputNumber input(this);
    input.m_nNumber = unsigned(oldId);
    if (fw::DoModal(input) != IDOK)
        return;
    const int newId = int(input.m_nNumber);
    // Entering the present number again is refused as well, since the icon itself is found under
    // it.
    if (m_pLibrary->FindIcon(newId)) {
        const QString line = fillNumber(theApp.m_Multilingual.Output(kTextSetIdExists), newId);
        theApp.PrintOutput(line);
        fw::MessageBox(this, line);
        return;
    }
    CIconLibraryPic* icon = nullptr;
    if (!m_pLibrary->FindIcon(oldId, &icon))
        return;
    const QString oldPath = icon->m_strPath;
    // Number 345 turns "LDI0012.png" into "LDI0345.png" in the same folder.
    const QString newPath = QFileInfo(oldPath).path() + QLatin1Char('/') + iconKey(newId) + oldPath.right(4);
    // QFile::rename does not overwrite an existing file. The rename comes before the library
    // changes, so a failure leaves number and entry as they were.
    if (!QFile::rename(oldPath, newPath))
        return;
    // The size is saved before RemoveIcon, because AddIcon needs it for the new entry.
    const int w = icon->m_nWidth;
    const int h = icon->m_nHeight;
    m_pLibrary->RemoveIcon(oldId);
    m_pLibrary->AddIcon(newId, w, h, newPath);
    m_pLibrary->GetUsedIds().Remove(oldId);
    if (!m_pLibrary->GetUsedIds().Contains(newId))
        m_pLibrary->GetUsedIds().Insert(newId);
    // Same form as itemText, so idOfItem reads the new number and no rebuild is needed.
    item->setText(QString::asprintf("LDI%04d %dx%d", newId, w, h));
    m_pHost->SetModified();
}

// Mode 1 sets compressed, 2 sets normal, and 0 flips each selected icon by its own state, so a
// mixed selection stays mixed. A format that is neither of the two is left alone by the flip.
void CLibIconSetDlg::setFormat(int mode)
{
    if (!m_pLibrary)
        return;
    QListWidgetItem* shown = nullptr;
    for (QListWidgetItem* item : selectedInOrder()) {
        CIconLibraryPic* icon = nullptr;
        if (!m_pLibrary->FindIcon(idOfItem(item), &icon))
            continue;
        if (mode == 1)
            icon->m_nFormat = CIconLibraryPic::kFormatCompressed;
        else if (mode == 2)
            icon->m_nFormat = CIconLibraryPic::kFormatNormal;
        else if (icon->m_nFormat == CIconLibraryPic::kFormatCompressed)
            icon->m_nFormat = CIconLibraryPic::kFormatNormal;
        else if (icon->m_nFormat == CIconLibraryPic::kFormatNormal)
            icon->m_nFormat = CIconLibraryPic::kFormatCompressed;
        shown = item;
    }
    // Null when no selected item had an icon; the project is then not marked as modified.
    if (shown) {
        ShowIconStatus(shown);
        m_pHost->SetModified();
    }
}

void CLibIconSetDlg::OnToggleCompressed() { setFormat(0); }
void CLibIconSetDlg::OnSetCompressed() { setFormat(1); }
void CLibIconSetDlg::OnSetNormal() { setFormat(2); }

void CLibIconSetDlg::ShowIconStatus(QListWidgetItem* item)
{
    CIconLibraryPic* icon = nullptr;
    if (!item || !m_pLibrary || !m_pLibrary->FindIcon(idOfItem(item), &icon))
        return;
    const QString extension = icon->m_strPath.right(4);
    // Compressed is shown only for PNG files; a bitmap with the compressed format set still reads
    // as normal.
    const bool compressed =
        extension.toLower() == QLatin1String(".png") && icon->m_nFormat == CIconLibraryPic::kFormatCompressed;
    const CMultilingual& t = theApp.m_Multilingual;
    m_wndStatus->setText(item->text().left(7) + extension + QLatin1Char(',') +
                         t.Tree(compressed ? kTextCompressed : kTextNormal));
}

void CLibIconSetDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // itemAt expects viewport coordinates, while the event supplies a screen position.
    QListWidgetItem* item = m_wndIcons->itemAt(m_wndIcons->viewport()->mapFromGlobal(event->globalPos()));
    if (!item)
        return;
    ShowIconStatus(item);
    const CMultilingual& t = theApp.m_Multilingual;
    QMenu menu(this);
    menu.addAction(t.Context(kMenuDelete), this, &CLibIconSetDlg::OnDeleteIcons);
    // Replacing and renumbering are offered for a single icon only. For several, the two explicit
    // formats take the place of the toggle, giving all of them the same one.
    if (m_wndIcons->selectedItems().size() == 1) {
        menu.addSeparator();
        menu.addAction(t.Context(kMenuReplace), this, &CLibIconSetDlg::OnReplaceIcons);
        menu.addSeparator();
        menu.addAction(t.Context(kMenuSetId), this, &CLibIconSetDlg::OnSetIconId);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Compressed/Normal"), this, &CLibIconSetDlg::OnToggleCompressed);
    } else {
        menu.addAction(QStringLiteral("Compressed"), this, &CLibIconSetDlg::OnSetCompressed);
        menu.addAction(QStringLiteral("Normal"), this, &CLibIconSetDlg::OnSetNormal);
    }
    menu.exec(event->globalPos());
}

void CLibIconSetDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // The key deletes files at once, with no question asked.
        OnDeleteIcons();
        return;
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        m_wndIcons->selectAll();
        m_wndIcons->setFocus();
        return;
    }
    // Other keys go to QDialog, which turns Escape into reject().
    QDialog::keyPressEvent(event);
}

void CLibIconSetDlg::OnOk()
{
    WaitForThumbnailLoader();
    done(IDOK);
}

// Escape and the close box count as OK, because the changes are already made and there is nothing
// to take back.
void CLibIconSetDlg::reject() { OnOk(); }
