/*
 * Edits the frame list of one animation in a modal dialog, working on a copy until OK. Imported
 * pictures are checked against the size of the frames already listed, written as bitmaps into the
 * host's scratch folder and added to the list as staged. The list widget holds the order, and each
 * item's user data tells a saved frame from a staged one. On OK, applyChanges copies the staged
 * files into the animation's folder, rebuilds the package's frames from the list and deletes the
 * files of removed frames; cancelling empties the scratch folder and leaves the package alone.
 * Auto play steps through the same list with a timer while the editing buttons are locked.
 */
#include "dialogs/CAniProperty.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/ImageIO.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeNumberField.h"
#include "page/ResourceNames.h"
#include "project/BitmapKeyMark.h"
#include "resources/CAnimationTable.h"
#include "resources/ResourceTexts.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum : int {
    kTextCaption = 1, kTextImportImages = 2, kTextNoSizeLimit = 3, kTextPreview = 4, kTextWarning = 5,
    kTextAutoPlay = 6, kTextOk = 7, kTextCancel = 8, kTextTooManyFiles = 210,
};
// Labels and patterns alternate between the bars, and a double bar ends the list. The first pair
// covers the types of the other four together.
const QString kFilter = QStringLiteral("All (*.bmp;*.jpg;*.png;*.gif)|*.bmp;*.jpg;*.png;*.gif|Bitmap file(*.bmp)|*.bmp|"
                                       "JPEG file(*.jpg)|*.jpg|PNG file(*.png)|*.png|GIF file(*.gif)|*.gif||");
constexpr QSize kPreviewSize(240, 180);
// Above this many pixels an animation opens with the size limit lifted.
constexpr int kLargeAnimationPixels = 0x20000;
// A GIF of more frames than the dialog can list is cut there.
constexpr int kMaxFramesOfOneFile = 1024;

// The 8 x 8 tile behind the preview: white with a light grey diagonal
// cross.
QImage previewTile()
{
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::white);
    for (int i = 0; i < 8; ++i) {
        tile.setPixel(i, i, qRgb(192, 192, 192));
        tile.setPixel(7 - i, i, qRgb(192, 192, 192));
    }
    return tile;
}

// The frame as the page draws it: a frame whose transparent pixels were
// flattened onto a key colour records that colour in its bitmap header, and
// the element that shows it leaves the pixels of that colour out.
QImage keyedFrame(const QString& path, const QImage& frame)
{
    QFile file(path);
    uint32_t key = 0;
    if (!file.open(QIODevice::ReadOnly) || !bmpmark::ReadKeyColour(file.read(bmpmark::kHeaderSize), &key))
        return frame;
    // The key holds red in its lowest byte, while QRgb holds blue there, so the bytes change
    // places: a key of 0xFF8000 becomes 0x0080FF. The mask drops the alpha byte, so pixels are
    // compared by colour alone.
    const QRgb keyRgb = qRgb(int(key & 0xFF), int((key >> 8) & 0xFF), int((key >> 16) & 0xFF)) & 0xFFFFFF;
    QImage keyed = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & 0xFFFFFF) == keyRgb)
                row[x] = 0;
    }
    return keyed;
}

// The picture file's size: from its header, or from its first frame.
QSize pictureSize(fw::gfx::ImageFrameReader& reader, QImage* first)
{
    // Reading the first frame uses it up in the reader, so it is handed back through `first`; a
    // caller that ignored it would lose frame 0. When the header gives the size, `first` is left
    // as it was.
    if (reader.Size().isValid())
        return reader.Size();
    *first = reader.Next();
    return first->size();
}

} // namespace

// A null host falls back to the application's project manager. The package may be null too: the
// list then starts empty and applyChanges does nothing. Widgets and timer are children of the
// dialog, which deletes them.
CAniProperty::CAniProperty(CAniPackage* package, CResourceHost* host, QWidget* parent)
    : QDialog(parent),
      m_pPackage(package),
      m_pHost(host ? host : &theApp.m_projectManager),
      m_wndId(new QLineEdit(this)),
      m_wndWidth(new QLineEdit(this)),
      m_wndHeight(new QLineEdit(this)),
      m_wndImport(new QPushButton(this)),
      m_wndNoSizeLimit(new QCheckBox(this)),
      m_wndFrames(new QListWidget(this)),
      m_wndUp(new QPushButton(QStringLiteral("↑"), this)),
      m_wndDown(new QPushButton(QStringLiteral("↓"), this)),
      m_wndDelete(new QPushButton(this)),
      m_wndPreview(new QLabel(this)),
      m_wndInterval(new QLineEdit(this)),
      m_wndAutoPlay(new QCheckBox(this)),
      m_wndWarning(new QLabel(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("AniProperty325"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextCaption));
    m_wndImport->setText(t.Dialog(kTextImportImages));
    m_wndNoSizeLimit->setText(t.Dialog(kTextNoSizeLimit));
    m_wndDelete->setText(t.Context(8));
    m_wndAutoPlay->setText(t.Dialog(kTextAutoPlay));
    m_wndWarning->setText(t.Dialog(kTextWarning));
    for (QLineEdit* e : {m_wndId, m_wndWidth, m_wndHeight})
        e->setReadOnly(true);
    m_wndPreview->setFixedSize(kPreviewSize);
    // Lets handleKey see Return, Space, Delete and Escape before the list does while the list has
    // the focus.
    m_wndFrames->installEventFilter(this);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("ID:"), this), 0, 0);
    top->addWidget(m_wndId, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("W:"), this), 0, 2);
    top->addWidget(m_wndWidth, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("H:"), this), 0, 4);
    top->addWidget(m_wndHeight, 0, 5);
    top->addWidget(m_wndImport, 1, 0, 1, 3);
    top->addWidget(m_wndNoSizeLimit, 1, 3, 1, 3);
    auto* moves = new QVBoxLayout;
    moves->addWidget(m_wndUp);
    moves->addWidget(m_wndDown);
    moves->addWidget(m_wndDelete);
    moves->addStretch();
    auto* preview = new QGroupBox(t.Dialog(kTextPreview), this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(m_wndPreview);
    auto* play = new QHBoxLayout;
    play->addWidget(m_wndInterval);
    play->addWidget(new QLabel(QStringLiteral("ms"), this));
    play->addWidget(new QLabel(QStringLiteral("( 100ms - 2000ms )"), this));
    play->addWidget(m_wndAutoPlay);
    previewLayout->addLayout(play);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_wndFrames);
    middle->addLayout(moves);
    middle->addWidget(preview);
    auto* ok = new QPushButton(t.Dialog(kTextOk), this);
    auto* cancel = new QPushButton(t.Dialog(kTextCancel), this);
    ok->setDefault(true);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_wndWarning);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(bottom);

    connect(m_wndImport, &QPushButton::clicked, this, &CAniProperty::OnImportImages);
    connect(m_wndFrames, &QListWidget::currentRowChanged, this, [this]() { OnFrameSelected(); });
    connect(m_wndUp, &QPushButton::clicked, this, &CAniProperty::OnMoveUp);
    connect(m_wndDown, &QPushButton::clicked, this, &CAniProperty::OnMoveDown);
    connect(m_wndDelete, &QPushButton::clicked, this, &CAniProperty::OnDeleteFrame);
    // The check boxes are wired to clicked, which setChecked does not emit, so refreshControls and
    // stopAutoPlay can set them without calling these slots again.
    connect(m_wndAutoPlay, &QCheckBox::clicked, this, &CAniProperty::OnAutoPlay);
    connect(m_wndNoSizeLimit, &QCheckBox::clicked, this, &CAniProperty::OnNoSizeLimitation);
    connect(ok, &QPushButton::clicked, this, &CAniProperty::OnOk);
    connect(cancel, &QPushButton::clicked, this, &CAniProperty::OnCancelButton);
    connect(m_timer, &QTimer::timeout, this, &CAniProperty::OnTimer);

    if (m_pPackage) {
        // The first six characters of the package's name serve both as the ID shown and as the
        // name of the folder that holds the frames.
        m_strId = m_pPackage->GetName().left(6);
        // The folder and its frames under the names they have, in any case.
        m_strFolder = fw::FileIn(m_pHost->GetAnimationsDir(), m_strId) + QLatin1Char('/');
        m_nWidth = m_pPackage->m_nWidth;
        m_nHeight = m_pPackage->m_nHeight;
        // Stays zero while no frame fixes the size; CheckFrameSize then lets the next accepted
        // picture set it.
        m_nFramePixels = m_nWidth * m_nHeight;
        // For example, 480 x 320 is 153600 pixels, above the 131072 of the constant, so the box
        // opens ticked; 480 x 272 is 130560 and leaves it clear.
        if (m_nFramePixels > kLargeAnimationPixels)
            m_bNoSizeLimit = 1;
        for (const QString& frame : m_pPackage->m_frames) {
            auto* item = new QListWidgetItem(frame, m_wndFrames);
            // Marks a frame whose file is already in the animation's folder: applyChanges does not
            // copy it, and deleting it records the name so that the file can go later.
            item->setData(Qt::UserRole, ANI_FRAME_SAVED);
            m_previewPaths << fw::FileIn(m_strFolder, frame);
        }
    }
    refreshControls();
    clearCanvas();
}

CAniProperty::~CAniProperty() { m_timer->stop(); }

QString CAniProperty::scratchDir() const { return m_pHost->GetAnimationTempDir(); }

QStringList CAniProperty::FrameNames() const
{
    QStringList names;
    for (int i = 0; i < m_wndFrames->count(); ++i)
        names << m_wndFrames->item(i)->text();
    return names;
}

// Asks for the hidden flag rather than for visibility, because a child of a dialog not yet shown
// is never visible, whatever its own setting.
bool CAniProperty::WarningShown() const { return !m_wndWarning->isHidden(); }

void CAniProperty::refreshControls()
{
    m_wndId->setText(m_strId);
    m_wndWidth->setText(QString::number(m_nWidth));
    m_wndHeight->setText(QString::number(m_nHeight));
    m_wndInterval->setText(QString::number(m_nInterval));
    m_wndAutoPlay->setChecked(m_bAutoPlay != 0);
    m_wndNoSizeLimit->setChecked(m_bNoSizeLimit != 0);
    m_wndWarning->setVisible(m_bNoSizeLimit != 0);
}

// Takes the typed interval into m_nInterval when it lies between the two limits, both included.
// Otherwise it shows the message, returns false and leaves m_nInterval as it was.
bool CAniProperty::readInterval()
{
    // Digits of any script, and spaces or a line end pasted with them, are
    // read as the number fields of every dialog read them.
    qlonglong value = 0;
    const bool ok = fw::ReadWholeNumber(m_wndInterval, &value);
    if (!ok || value < kMinInterval || value > kMaxInterval) {
        fw::MessageBox(this, OutputTextOf(OutputText::EnterAnIntegerBetween,
                                          {QString::number(kMinInterval), QString::number(kMaxInterval)}));
        return false;
    }
    m_nInterval = static_cast<int>(value);
    return true;
}

void CAniProperty::clearCanvas()
{
    m_canvas = QImage(kPreviewSize, QImage::Format_RGB32);
    QPainter painter(&m_canvas);
    painter.drawTiledPixmap(m_canvas.rect(), QPixmap::fromImage(previewTile()));
    painter.end();
    m_wndPreview->setPixmap(QPixmap::fromImage(m_canvas));
}

// Clears first, so each early return below leaves the bare tile instead of the frame shown before.
// The list row gives only a name; the picture is then drawn over m_canvas.
void CAniProperty::showFrame(int row)
{
    clearCanvas();
    if (row < 0 || row >= m_wndFrames->count())
        return;
    const QString name = m_wndFrames->item(row)->text();
    QString path;
    // Items carry no path, so the file is found by its name. That covers saved frames in the
    // animation's folder and staged ones in the scratch folder alike.
    for (const QString& p : m_previewPaths)
        if (QFileInfo(p).fileName() == name) {
            path = p;
            break;
        }
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QImage image = keyedFrame(path, fw::gfx::LoadImageFrame(path, 0));
    if (image.isNull())
        return;
    // Each side is limited on its own: a 480 x 100 frame is drawn as 240 x 100, and one of 100 x
    // 80 keeps its size in the top left corner.
    const QSize shown(std::min(image.width(), kPreviewSize.width()), std::min(image.height(), kPreviewSize.height()));
    QPainter painter(&m_canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), shown), image);
    painter.end();
    m_wndPreview->setPixmap(QPixmap::fromImage(m_canvas));
}

void CAniProperty::OnFrameSelected() { showFrame(m_wndFrames->currentRow()); }

// Decides whether a picture may join the list and prints the reason for refusing an existing file.
// It is more than a test: when no size is fixed yet, the accepted picture sets the width, height
// and pixel count that later pictures must match.
bool CAniProperty::CheckFrameSize(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // A file the picture reader refuses, or whose first frame does not
    // decode, is refused for the reason every picture path gives.
    fw::gfx::ImageFrameReader reader(path);
    if (!reader.IsOk()) {
        theApp.PrintOutput(PictureRefusedText(reader.Error()));
        return false;
    }
    // Decoded even when the header gives the size, because a readable header does not show that
    // the pixels can be read.
    QImage first = reader.Next();
    const QSize size = reader.Size().isValid() ? reader.Size() : first.size();
    if (first.isNull() || !size.isValid()) {
        theApp.PrintOutput(PictureRefusedText(reader.Error().isEmpty() ? PictureCutShortText(path) : reader.Error()));
        return false;
    }
    const int w = size.width();
    const int h = size.height();
    // Multiplied in 64 bits, since the sides come from the file and their product could pass the
    // range of int.
    const qint64 p = qint64(w) * h;
    const int sw = m_pHost->GetScreenWidth();
    const int sh = m_pHost->GetScreenHeight();
    qint64 limit = qint64(sw) * sh;
    // With the box ticked the limit is the whole screen's pixel count; otherwise IconPixelLimit
    // derives another from that count.
    if (!m_bNoSizeLimit)
        limit = IconPixelLimit(int(limit));
    const QString refused = ResourceText(kTextCannotImport);
    const QString tooLarge = refused + ImageTooLargeText(path, size, sw, sh, limit);
    // The module's animation file counts its frames in one byte: a file
    // whose frames would pass that is refused whole.
    if (m_wndFrames->count() + qint64(reader.FrameCount()) > CAniPackage::kMaxFrames) {
        theApp.PrintOutput(refused + ResourceText(kTextTooManyFrames) + path);
        return false;
    }
    // Holds whether or not the size limit is lifted: a picture wider or higher than the screen is
    // refused.
    if (w > sw || h > sh) {
        theApp.PrintOutput(tooLarge);
        return false;
    }
    if (IsCutShortPicture(path, first)) {
        theApp.PrintOutput(refused + PictureCutShortText(path));
        return false;
    }
    if (m_nWidth > 0 && m_nHeight > 0 && (w != m_nWidth || h != m_nHeight)) {
        theApp.PrintOutput(refused + ResourceText(kTextImageNotMatch) + path);
        return false;
    }
    // The pixel limit is tested just for the picture that sets the size; later ones must have that
    // same size, so they need no test of their own. Ticking the box therefore matters while the
    // list has no size.
    if (m_nFramePixels == 0) {
        if (p > limit) {
            theApp.PrintOutput(tooLarge);
            return false;
        }
        m_nFramePixels = int(p);
        m_nWidth = w;
        m_nHeight = h;
        return true;
    }
    if (p != m_nFramePixels) {
        theApp.PrintOutput(refused + ResourceText(kTextImageNotMatch) + path);
        return false;
    }
    return true;
}

bool CAniProperty::StageImportedImage(const QString& path)
{
    const QString title = FileTitleFromPath(path);
    // The first frame's name stands for the whole file: if walk.bmp is listed, a picture titled
    // walk is passed over without a message, and false keeps the caller from marking a change.
    if (FrameNames().contains(title + QStringLiteral(".bmp")))
        return false;
    fw::gfx::ImageFrameReader reader(path);
    if (!reader.IsOk())
        return true;
    QImage frame;
    const QSize size = pictureSize(reader, &frame);
    const QString scratch = scratchDir();
    QStringList staged;
    for (int k = 0; k < kMaxFramesOfOneFile; ++k) {
        // pictureSize may already have read frame 0 to learn the size. It is used as it is, and
        // the reader is asked again for later frames or when nothing was read.
        if (k > 0 || frame.isNull())
            frame = reader.Next();
        if (frame.isNull())
            break;
        // A file whose header gave fewer frames than it holds stops there.
        if (m_wndFrames->count() >= CAniPackage::kMaxFrames) {
            theApp.PrintOutput(ResourceText(kTextCannotImport) + ResourceText(kTextTooManyFrames) + path);
            break;
        }
        // All frames of the file are drawn at the one size taken above, so the list keeps to a
        // single frame size even if the reader gives frames of differing sizes.
        const QImage picture = fw::gfx::DrawStretched(frame, size, QImage::Format_ARGB32);
        // Frame 0 takes the bare title and later ones add their index: three frames titled walk
        // become walk.bmp, walk1.bmp and walk2.bmp. A frame that cannot be saved is left out and
        // its number is not reused.
        const QString name = title + (k == 0 ? QString() : QString::number(k)) + QStringLiteral(".bmp");
        const QString saved = scratch + name;
        if (!fw::gfx::SaveImage(picture, saved, fw::gfx::SaveFormat::Bmp))
            continue;
        auto* item = new QListWidgetItem(name, m_wndFrames);
        // Tells applyChanges that the file is still in the scratch folder and must be copied.
        item->setData(Qt::UserRole, ANI_FRAME_STAGED);
        m_previewPaths << saved;
        staged << saved;
    }
    // The frames of one file share one key colour where they are clear.
    m_pHost->FlattenTransparentFrames(staged);
    return true;
}

void CAniProperty::OnImportImages()
{
    if (m_wndFrames->count() >= kMaxFrames) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextTooManyFiles));
        return;
    }
    const QStringList chosen = fw::GetOpenFileNames(this, QString(), kFilter);
    QStringList taken;
    for (const QString& path : chosen) {
        // Counts the pictures accepted from this choice, not those already listed; CheckFrameSize
        // watches the total.
        if (taken.size() >= kMaxFrames)
            break;
        // A file the picture reader refuses is said, for its reason.
        if (const fw::gfx::ImageFrameReader reader(path); reader.IsOk())
            taken << path;
        else
            theApp.PrintOutput(PictureRefusedText(reader.Error()));
    }
    // Checking and staging alternate file by file, because the first accepted picture sets the
    // size for the rest. With an empty list, a choice of 100 x 80 and then 64 x 64 takes the
    // first, if it passes the limits, and refuses the second.
    for (const QString& path : taken)
        if (CheckFrameSize(path) && StageImportedImage(path))
            m_bModified = 1;
    refreshControls();
}

// Exchanges the text and the saved or staged mark of two neighbouring rows; the items themselves
// stay where they are. The mark must travel with the name, or applyChanges would copy the wrong
// file. m_previewPaths needs no change, since it is searched by name.
void CAniProperty::swapWith(int offset)
{
    const int row = m_wndFrames->currentRow();
    const int other = row + offset;
    // Covers no selection and both ends: moving row 0 up gives -1, and moving row 2 of three down
    // gives 3.
    if (row < 0 || other < 0 || other >= m_wndFrames->count())
        return;
    QListWidgetItem* a = m_wndFrames->item(row);
    QListWidgetItem* b = m_wndFrames->item(other);
    const QString text = a->text();
    const QVariant data = a->data(Qt::UserRole);
    a->setText(b->text());
    a->setData(Qt::UserRole, b->data(Qt::UserRole));
    b->setText(text);
    b->setData(Qt::UserRole, data);
    // The selection follows the moved frame, so pressing the button again moves it further.
    m_wndFrames->setCurrentRow(other);
    m_bModified = 1;
}

void CAniProperty::OnMoveUp() { swapWith(-1); }
void CAniProperty::OnMoveDown() { swapWith(1); }

void CAniProperty::deleteSelectedFrame()
{
    const int row = m_wndFrames->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = m_wndFrames->item(row);
    // The file itself is deleted only in applyChanges, so cancelling keeps it. A staged frame
    // needs no record, as its file goes when the scratch folder is emptied.
    if (item->data(Qt::UserRole).toInt() == ANI_FRAME_SAVED)
        m_removedFrames << item->text();
    // takeItem hands the item over to the caller, who must delete it.
    delete m_wndFrames->takeItem(row);
    m_bModified = 1;
    // With no frame left nothing fixes the size, so the next import may bring a new one.
    if (m_wndFrames->count() == 0) {
        m_nWidth = 0;
        m_nHeight = 0;
        m_nFramePixels = 0;
    }
    // Taking the item out can move the selection and draw a neighbouring frame; clearing after
    // that leaves the preview empty.
    clearCanvas();
    refreshControls();
}

void CAniProperty::OnDeleteFrame() { deleteSelectedFrame(); }

// Unlocks the same widgets that OnAutoPlay locks, so the two lists must stay alike. It is also
// called when nothing is playing, where it just sets the resting state again.
void CAniProperty::stopAutoPlay()
{
    m_bAutoPlay = 0;
    m_nPlayPosition = -1;
    m_timer->stop();
    m_wndAutoPlay->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndImport, m_wndUp, m_wndDown, m_wndDelete, m_wndInterval})
        w->setEnabled(true);
}

void CAniProperty::OnAutoPlay(bool on)
{
    if (!readInterval()) {
        // The click has already changed the box; this sets it back to the state that still holds.
        m_wndAutoPlay->setChecked(m_bAutoPlay != 0);
        return;
    }
    if (!on) {
        stopAutoPlay();
        return;
    }
    m_bAutoPlay = 1;
    // Below zero means that the next tick starts at the first row.
    m_nPlayPosition = -1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndImport, m_wndUp, m_wndDown, m_wndDelete, m_wndInterval})
        w->setEnabled(false);
    m_timer->start(m_nInterval);
}

// Shows one row per tick and then spends one tick with nothing selected. With three frames the
// rows go 0, 1, 2, none, 0, so at 100 ms a round takes 400 ms.
void CAniProperty::OnTimer()
{
    const int count = m_wndFrames->count();
    if (!m_bAutoPlay || count == 0)
        return;
    if (m_nPlayPosition < 0) {
        m_nPlayPosition = 0;
    } else if (m_nPlayPosition < count) {
        ++m_nPlayPosition;
    }
    if (m_nPlayPosition >= count) {
        // One tick with nothing selected; the preview keeps the last frame.
        m_nPlayPosition = -1;
        // Without the blocker, clearing the selection would signal OnFrameSelected, and
        // showFrame(-1) would wipe the last frame from the preview.
        QSignalBlocker quiet(m_wndFrames);
        m_wndFrames->setCurrentRow(-1);
        return;
    }
    m_wndFrames->setCurrentRow(m_nPlayPosition);
    // Selecting a row draws it through the signal only if the row changes; the direct call also
    // covers a row that was already selected.
    showFrame(m_nPlayPosition);
}

// Takes effect on later imports; frames already listed are not checked again.
void CAniProperty::OnNoSizeLimitation(bool on)
{
    m_bNoSizeLimit = on ? 1 : 0;
    m_wndWarning->setVisible(on);
}

// Writes the list back in an order that matters: copy the staged files, flatten the folder's
// frames together, delete the removed files, and empty the scratch folder last, since the copies
// come from it. Without a change or a package nothing is touched.
void CAniProperty::applyChanges()
{
    if (!m_bModified || !m_pPackage)
        return;
    const QString scratch = scratchDir();
    m_pPackage->m_frames.clear();
    for (int i = 0; i < m_wndFrames->count(); ++i) {
        const QListWidgetItem* item = m_wndFrames->item(i);
        const QString name = item->text();
        if (item->data(Qt::UserRole).toInt() == ANI_FRAME_STAGED) {
            // A staged frame whose file is gone or cannot be copied is left out of the package, so
            // the package does not name a file that never arrived.
            if (!QFileInfo::exists(scratch + name) ||
                !fw::CopyFileAtomic(scratch + name, fw::FileIn(m_strFolder, name)))
                continue;
        }
        m_pPackage->AddFrame(name);
    }
    if (m_wndFrames->count() > 0) {
        m_pPackage->m_nWidth = m_nWidth;
        m_pPackage->m_nHeight = m_nHeight;
    }
    // The element that shows the animation leaves out one key colour, its
    // first frame's: every frame's clear pixels take that one, whichever
    // files and imports the frames came from.
    QStringList frames;
    for (const QString& name : std::as_const(m_pPackage->m_frames))
        frames << fw::FileIn(m_strFolder, name);
    if (!frames.isEmpty())
        m_pHost->FlattenTransparentFrames(frames);
    // A removed frame whose name a new frame took (in any case: on a disk
    // that ignores case it is one file) is the new frame's file.
    for (const QString& name : m_removedFrames) {
        const bool taken = std::any_of(m_pPackage->m_frames.begin(), m_pPackage->m_frames.end(),
                                       [&name](const QString& frame) { return fw::SameFileName(frame, name); });
        const QString file = fw::FileIn(m_strFolder, name);
        if (!taken && QFileInfo::exists(file))
            QFile::remove(file);
    }
    // The list can have rows while the package has none, if no staged file could be copied. The
    // size goes back to zero then, as for an empty list.
    if (m_pPackage->m_frames.isEmpty()) {
        m_pPackage->m_nWidth = 0;
        m_pPackage->m_nHeight = 0;
    }
    m_pHost->EmptyFolder(scratch);
    m_pHost->SetModified();
}

void CAniProperty::OnOk()
{
    // The message box of readInterval and the closing itself can let a second key or click in; the
    // flag makes sure that changes are applied or dropped once.
    if (m_bDone)
        return;
    m_bDone = true;
    // The answer is not tested: a refused interval shows its message, and the dialog then goes on
    // to apply the list and close.
    readInterval();
    applyChanges();
    if (m_bAutoPlay)
        stopAutoPlay();
    // OK without a change answers IDCANCEL, so the caller sees IDOK just when something was
    // modified.
    done(m_bModified ? IDOK : IDCANCEL);
}

void CAniProperty::OnCancelButton()
{
    if (m_bDone)
        return;
    m_bDone = true;
    // A timer tick that still comes finds no path and draws the bare tile instead of opening a
    // file that is being removed.
    m_previewPaths.clear();
    m_pHost->EmptyFolder(scratchDir());
    done(IDCANCEL);
}

// QDialog calls this when its window is closed, so that way out empties the scratch folder too.
void CAniProperty::reject() { OnCancelButton(); }

// Returns true when the key is used up. Return, Enter and Space all mean OK here, whichever widget
// passed the key on.
bool CAniProperty::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        stopAutoPlay();
        OnOk();
        return true;
    case Qt::Key_Escape:
        OnCancelButton();
        return true;
    case Qt::Key_Delete:
        // While frames play, Delete is still taken but does nothing, matching the locked delete
        // button.
        if (!m_bAutoPlay)
            deleteSelectedFrame();
        return true;
    default:
        return false;
    }
}

void CAniProperty::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event->key()))
        QDialog::keyPressEvent(event);
}

bool CAniProperty::eventFilter(QObject* watched, QEvent* event)
{
    // A key that is taken stops here, so the list does not also act on it, for example by
    // selecting with Space.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}
