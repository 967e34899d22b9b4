#include "dialogs/CDlgFontMaker.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/FontBuilderSupport.h"
#include "fonts/maker/CFontBuildJob.h"
#include "fonts/maker/CFontLibrary.h"
#include "fonts/maker/FontCodeTables.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FileJournal.h"
#include "fw/gfx/GlyphFace.h"
#include "fw/text/CodePage.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeSpinBox.h"
#include "project/FileGroupTelling.h"
#include "project/ProjectTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace {

// Dialog texts.
enum : int {
    kTextWidth = 13,
    kTextHeight = 14,
    kTextFontSize = 30,
    kTextCharacterSet = 31,
    kTextPreviewChar = 34,
    kTextName = 36,
    kTextSize = 37,
};

enum Outcome : int { kRunning = 0, kWritten = 1, kFailed = 2, kCancelled = 3 };

using namespace FontBuilderText;

struct CharacterSet {
    const char* name;
    int encoding;
};
constexpr CharacterSet kCharacterSets[] = {
    {"ASCII (ANSI/OEM)", kEncodingOneByte},
    {"GB2312 (Simplified Chinese)", kEncodingGb2312},
    {"GB2312 (Traditional Chinese)", kEncodingGb2312Traditional},
    {"GBK (Simplified Chinese)", kEncodingGbk},
};

} // namespace

// What Generate reads from the controls on the user-interface thread; the
// worker reads only this and the maker.
struct CDlgFontMaker::Snapshot {
    QString name;          // file name without ".bin"
    QString userFolder;    // ending in "/"
    QString projectFolder; // ending in "/"; empty: none
};

CDlgFontMaker::CDlgFontMaker(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontMaker376"));
    buildControls();
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] { onTimer(); });
}

CDlgFontMaker::~CDlgFontMaker()
{
    m_bStop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CDlgFontMaker::SetSlot(int width, int height, int mode)
{
    m_nWidth = static_cast<uint16_t>(width);
    m_nHeight = static_cast<uint16_t>(height);
    m_nMode = mode;
    initControls();
}

int CDlgFontMaker::DoModal()
{
    if (!m_bInitialised)
        initControls();
    return fw::DoModal(*this);
}

uint16_t CDlgFontMaker::GetResultKind() const
{
    if (m_strResultName.isEmpty())
        return 0;
    switch (m_nMode) {
    case kModeAscii: return kFontKindAscii;
    case kModeGb2312: return kFontKindGb2312;
    case kModeGbk: return kFontKindGbk;
    default: return 0;
    }
}

int CDlgFontMaker::ModeOfKind(uint16_t kind)
{
    switch (kind) {
    case kFontKindAscii: return kModeAscii;
    case kFontKindGb2312: return kModeGb2312;
    case kFontKindGbk: return kModeGbk;
    default: return kModeNone;
    }
}

int CDlgFontMaker::PointSizeForHeight(int height)
{
    switch (height) {
    case 16: return 10;
    case 24: return 18;
    case 28: return 19;
    case 32: return 20;
    case 48: return 32;
    case 64: return 36;
    case 72: return 50;
    case 128: return 76;
    default: return 8;
    }
}

void CDlgFontMaker::buildControls()
{
    const auto spin = [this](int low, int high) {
        auto* s = new fw::CWholeSpinBox(this);
        s->setRange(low, high);
        s->setKeyboardTracking(true);
        return s;
    };
    m_edWidth = new QLineEdit(this);
    m_edHeight = new QLineEdit(this);
    m_spSize = spin(0, 256);
    m_cbCodePage = new QComboBox(this);
    m_cbCountry = new QComboBox(this);
    m_cbCharSet = new QComboBox(this);
    m_cbFace = new QComboBox(this);
    m_lbFirstByte = new QListWidget(this);
    m_lbSecondByte = new QListWidget(this);
    m_chkCodePage = new QCheckBox(this);
    m_spXScale = spin(-64, 64);
    m_spYScale = spin(-64, 64);
    m_spXShift = spin(-256, 256);
    m_spYShift = spin(-256, 256);
    m_chkItalic = new QCheckBox(this);
    m_chkBold = new QCheckBox(this);
    m_chkReverse = new QCheckBox(this);
    m_chkCentered = new QCheckBox(this);
    m_chkBottomed = new QCheckBox(this);
    m_btnDefault = new QPushButton(this);
    m_btnGenerate = new QPushButton(this);
    m_btnCancel = new QPushButton(this);
    m_wndProgress = new QProgressBar(this);
    m_wndFaceNote = new QLabel(this);
    m_wndFaceNote->setWordWrap(true);
    m_wndFaceNote->setObjectName(QStringLiteral("FaceNote"));
    for (QListWidget* list : {m_lbFirstByte, m_lbSecondByte}) {
        list->setFixedWidth(56);
        list->setMinimumHeight(110);
    }

    auto* sizeGroup = new QGroupBox(this);
    sizeGroup->setObjectName(QStringLiteral("FontSizeGroup"));
    auto* sizeGrid = new QGridLayout(sizeGroup);
    auto* widthLabel = new QLabel(this);
    auto* heightLabel = new QLabel(this);
    widthLabel->setObjectName(QStringLiteral("WidthLabel"));
    heightLabel->setObjectName(QStringLiteral("HeightLabel"));
    sizeGrid->addWidget(widthLabel, 0, 0);
    sizeGrid->addWidget(m_edWidth, 0, 1);
    sizeGrid->addWidget(heightLabel, 1, 0);
    sizeGrid->addWidget(m_edHeight, 1, 1);

    auto* charGroup = new QGroupBox(this);
    charGroup->setObjectName(QStringLiteral("CharacterSetGroup"));
    auto* charGrid = new QGridLayout(charGroup);
    auto* countryLabel = new QLabel(this);
    countryLabel->setObjectName(QStringLiteral("CountryLabel"));
    charGrid->addWidget(m_cbCharSet, 0, 0, 1, 2);
    charGrid->addWidget(countryLabel, 1, 0);
    charGrid->addWidget(m_cbCountry, 1, 1);
    charGrid->addWidget(m_chkCodePage, 2, 0);
    charGrid->addWidget(m_cbCodePage, 2, 1);

    m_grpPreview = new QGroupBox(this);
    m_grpPreview->setObjectName(QStringLiteral("PreviewGroup"));
    m_grpPreview->setMinimumSize(150, 150);
    m_wndPreview = new CFontPreview(m_grpPreview);
    m_wndPreview->setObjectName(QStringLiteral("Preview"));
    // What the preview's font does to fit the cell: the characters moved,
    // cut or narrowed, which one previewed character does not show. It
    // spans the dialog under both columns: its lines are long.
    m_wndFitNote = new QLabel(this);
    m_wndFitNote->setObjectName(QStringLiteral("FitNote"));
    m_wndFitNote->setWordWrap(true);
    m_wndFitNote->setVisible(false);
    auto* codeGroup = new QGroupBox(this);
    codeGroup->setObjectName(QStringLiteral("PreviewCharGroup"));
    auto* codeRow = new QHBoxLayout(codeGroup);
    codeRow->addWidget(m_lbFirstByte);
    codeRow->addWidget(m_lbSecondByte);

    auto* fontGroup = new QGroupBox(this);
    fontGroup->setObjectName(QStringLiteral("FontGroup"));
    auto* fontGrid = new QGridLayout(fontGroup);
    auto* nameLabel = new QLabel(this);
    auto* fontSizeLabel = new QLabel(this);
    nameLabel->setObjectName(QStringLiteral("NameLabel"));
    fontSizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    fontGrid->addWidget(nameLabel, 0, 0);
    fontGrid->addWidget(m_cbFace, 0, 1, 1, 3);
    fontGrid->addWidget(fontSizeLabel, 1, 0);
    fontGrid->addWidget(m_spSize, 1, 1);
    fontGrid->addWidget(m_chkItalic, 1, 2);
    fontGrid->addWidget(m_chkBold, 1, 3);
    fontGrid->addWidget(m_wndFaceNote, 2, 0, 1, 4);

    auto* shiftGroup = new QGroupBox(this);
    shiftGroup->setObjectName(QStringLiteral("ScaleShiftGroup"));
    auto* shiftGrid = new QGridLayout(shiftGroup);
    QLabel* shiftLabels[4];
    for (int i = 0; i < 4; ++i) {
        shiftLabels[i] = new QLabel(this);
        shiftLabels[i]->setObjectName(QStringLiteral("ShiftLabel%1").arg(i));
    }
    shiftGrid->addWidget(shiftLabels[0], 0, 0);
    shiftGrid->addWidget(m_spXScale, 0, 1);
    shiftGrid->addWidget(shiftLabels[1], 0, 2);
    shiftGrid->addWidget(m_spYScale, 0, 3);
    shiftGrid->addWidget(shiftLabels[2], 1, 0);
    shiftGrid->addWidget(m_spXShift, 1, 1);
    shiftGrid->addWidget(shiftLabels[3], 1, 2);
    shiftGrid->addWidget(m_spYShift, 1, 3);
    shiftGrid->addWidget(m_chkCentered, 2, 0, 1, 2);
    shiftGrid->addWidget(m_chkBottomed, 2, 2, 1, 2);
    shiftGrid->addWidget(m_chkReverse, 3, 0, 1, 2);
    shiftGrid->addWidget(m_btnDefault, 3, 2, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(sizeGroup);
    left->addWidget(charGroup);
    left->addWidget(fontGroup);
    left->addWidget(shiftGroup);
    auto* right = new QVBoxLayout;
    right->addWidget(m_grpPreview, 1);
    right->addWidget(codeGroup);
    // The options scroll where the screen cannot show them whole (a
    // 1024 x 600 screen, or one at scale 2); the note and the buttons stay
    // in view under them.
    m_wndOptions = new QWidget;
    auto* top = new QHBoxLayout(m_wndOptions);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(left);
    top->addLayout(right);
    m_wndOptionsArea = new QScrollArea(this);
    m_wndOptionsArea->setObjectName(QStringLiteral("OptionsArea"));
    m_wndOptionsArea->setFrameShape(QFrame::NoFrame);
    m_wndOptionsArea->setWidgetResizable(true);
    m_wndOptionsArea->setWidget(m_wndOptions);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(m_wndProgress, 1);
    m_buttonRow->addWidget(m_btnGenerate);
    m_buttonRow->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndOptionsArea, 1);
    layout->addWidget(m_wndFitNote);
    layout->addLayout(m_buttonRow);

    m_wndProgress->setRange(0, 128);
    m_wndProgress->setValue(0);
    m_btnGenerate->setDefault(true);

    connect(m_btnGenerate, &QPushButton::clicked, this, [this] { OnGenerate(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_chkCodePage, &QCheckBox::clicked, this, [this] { OnCodePageBox(); });
    connect(m_cbCharSet, &QComboBox::activated, this, [this] { OnCharacterSet(); });
    connect(m_cbCountry, &QComboBox::activated, this, [this] { OnTables(); });
    connect(m_cbCodePage, &QComboBox::activated, this, [this] { OnTables(); });
    connect(m_cbFace, &QComboBox::activated, this, [this] { OnFace(); });
    connect(m_lbFirstByte, &QListWidget::currentRowChanged, this, [this] { RefreshPreview(); });
    connect(m_lbSecondByte, &QListWidget::currentRowChanged, this, [this] { RefreshPreview(); });
    connect(m_spSize, &QSpinBox::valueChanged, this, [this] { OnSize(); });
    connect(m_spXScale, &QSpinBox::valueChanged, this, [this] { OnScale(); });
    connect(m_spYScale, &QSpinBox::valueChanged, this, [this] { OnScale(); });
    connect(m_spXShift, &QSpinBox::valueChanged, this, [this] { OnXShift(); });
    connect(m_spYShift, &QSpinBox::valueChanged, this, [this] { OnYShift(); });
    connect(m_chkItalic, &QCheckBox::clicked, this, [this] { OnStyle(); });
    connect(m_chkBold, &QCheckBox::clicked, this, [this] { OnStyle(); });
    connect(m_chkReverse, &QCheckBox::clicked, this, [this] { OnReverse(); });
    connect(m_chkCentered, &QCheckBox::clicked, this, [this] { OnCentered(); });
    connect(m_chkBottomed, &QCheckBox::clicked, this, [this] { OnBottomed(); });
    connect(m_btnDefault, &QPushButton::clicked, this, [this] { OnDefault(); });
}

void CDlgFontMaker::applyTexts()
{
    setWindowTitle(text(kTextCaption));
    const auto label = [this](const char* name, int n) {
        if (auto* w = findChild<QLabel*>(QLatin1String(name)))
            w->setText(text(n));
    };
    const auto group = [this](const char* name, int n) {
        if (auto* w = findChild<QGroupBox*>(QLatin1String(name)))
            w->setTitle(PlainTitle(text(n)));
    };
    group("FontSizeGroup", kTextFontSize);
    label("WidthLabel", kTextWidth);
    label("HeightLabel", kTextHeight);
    group("CharacterSetGroup", kTextCharacterSet);
    label("CountryLabel", kTextCountry);
    m_chkCodePage->setText(text(kTextCodePage));
    group("PreviewGroup", kTextPreview);
    group("PreviewCharGroup", kTextPreviewChar);
    group("FontGroup", kTextFont);
    label("NameLabel", kTextName);
    label("SizeLabel", kTextSize);
    m_chkItalic->setText(text(kTextItalic));
    m_chkBold->setText(text(kTextBold));
    group("ScaleShiftGroup", kTextScaleShift);
    label("ShiftLabel0", kTextXScale);
    label("ShiftLabel1", kTextYScale);
    label("ShiftLabel2", kTextXShift);
    label("ShiftLabel3", kTextYShift);
    m_chkCentered->setText(text(kTextCentered));
    m_chkBottomed->setText(text(kTextBottomed));
    m_chkReverse->setText(text(kTextReverse));
    m_btnDefault->setText(text(kTextDefault));
    m_btnGenerate->setText(text(kTextGenerate));
    m_btnCancel->setText(text(kTextCancel));
}

void CDlgFontMaker::initControls()
{
    const QSignalBlocker blockers[] = {QSignalBlocker(m_spSize), QSignalBlocker(m_lbFirstByte),
                                       QSignalBlocker(m_lbSecondByte)};
    m_edWidth->setText(QString::number(m_nWidth));
    m_edHeight->setText(QString::number(m_nHeight));
    m_edWidth->setEnabled(false);
    m_edHeight->setEnabled(false);

    // Code pages the system converts and the module knows, 858 among them.
    m_cbCodePage->clear();
    for (const fw::InstalledCodePage& cp : fw::InstalledCodePages()) {
        if (!IsSupportedCodePage(cp.number))
            continue;
        m_cbCodePage->addItem(cp.name, cp.number);
        if (cp.number == m_nPreselectCodePage)
            m_cbCodePage->setCurrentIndex(m_cbCodePage->count() - 1);
    }

    // Faces from fontconfig; the face asked for first, then its fall-backs.
    m_cbFace->clear();
    m_cbFace->addItems(fw::gfx::InstalledFamilies());
    const FaceChoice face = ChooseFace(m_cbFace, {QStringLiteral("宋体"), QStringLiteral("Times New Roman")});
    m_strRequestedFace = face.requested;
    m_strFallbackFace = face.fallback;
    m_wndFaceNote->setText(FallbackNote(face));
    m_wndFaceNote->setVisible(!face.fallback.isEmpty());

    m_cbCharSet->clear();
    if (m_nMode == kModeGb2312) {
        for (int i : {1, 2})
            m_cbCharSet->addItem(QString::fromLatin1(kCharacterSets[i].name), kCharacterSets[i].encoding);
    } else {
        for (const CharacterSet& c : kCharacterSets)
            m_cbCharSet->addItem(QString::fromLatin1(c.name), c.encoding);
    }
    m_cbCharSet->setCurrentIndex(0);

    m_cbCountry->clear();
    for (int id = kFirstCountry; id < kFirstCountry + kCountryCount; ++id)
        m_cbCountry->addItem(QString::fromUtf16(CountryName(id)), id);
    m_cbCountry->setCurrentIndex(0);

    m_chkCodePage->setChecked(false);
    m_cbCodePage->setEnabled(false);

    switch (m_nMode) {
    case kModeAscii:
        m_cbCharSet->setCurrentIndex(0);
        m_cbCharSet->setEnabled(false);
        m_cbCountry->setEnabled(true);
        m_chkCodePage->setEnabled(true);
        break;
    case kModeGb2312:
        m_cbCharSet->setEnabled(true);
        m_cbCountry->setEnabled(false);
        m_chkCodePage->setEnabled(false);
        break;
    case kModeGbk:
        m_cbCharSet->setCurrentIndex(3);
        m_cbCharSet->setEnabled(false);
        m_cbCountry->setEnabled(false);
        m_chkCodePage->setEnabled(false);
        break;
    default: break;
    }
    m_maker.SetEncoding(encodingOfSelection());
    fillPreviewCodes();

    // The cell is the preview window, W x H, centred in its group.
    const int w = std::max<int>(1, m_nWidth), h = std::max<int>(1, m_nHeight);
    m_grpPreview->setMinimumSize(std::max(150, w + 24), std::max(150, h + 36));
    m_wndPreview->SetCellRect(m_maker, QRect(0, 0, w, h));
    placePreview();

    // A point-size font of the height's initial size.
    fw::gfx::LogicalFont lf = m_maker.LogFont();
    lf.height = PointSizeForHeight(m_nHeight);
    lf.face = m_cbFace->currentText();
    if (m_maker.SetLogFont(&lf))
        reloadTables();
    m_spSize->setValue(lf.height);
    m_nShownSize = lf.height;
    m_nTotal = m_nMode == kModeGb2312 ? 8178 : m_nMode == kModeGbk ? 23940 : 128;
    m_wndProgress->setRange(0, m_nTotal);
    m_wndProgress->setValue(0);
    applyTexts();
    m_bInitialised = true;
    // The first preview once the window is shown.
    QTimer::singleShot(100, this, [this] { RefreshPreview(); });
}

void CDlgFontMaker::placePreview()
{
    const QSize cell = m_wndPreview->size();
    const QRect group = m_grpPreview->contentsRect();
    m_wndPreview->move(group.left() + group.width() / 2 - cell.width() / 2,
                       group.top() + group.height() / 2 - cell.height() / 2);
}

void CDlgFontMaker::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePreview();
    fitNoteHeight();
}

QSize CDlgFontMaker::WholeSize() const
{
    const QLayout* outer = layout();
    const QMargins margins = outer->contentsMargins();
    const int spacing = std::max(0, outer->spacing());
    const int frame = 2 * m_wndOptionsArea->frameWidth();
    const QSize options = m_wndOptions->sizeHint().expandedTo(m_wndOptions->minimumSizeHint());
    const QSize buttons = m_buttonRow->sizeHint();
    const int width = std::max(options.width() + frame, buttons.width()) + margins.left() + margins.right();
    int height = margins.top() + options.height() + frame + spacing + buttons.height() + margins.bottom();
    if (m_wndFitNote->isVisibleTo(this))
        height += m_wndFitNote->heightForWidth(width - margins.left() - margins.right()) + spacing;
    return {width, height};
}

QSize CDlgFontMaker::ScreenRoom() const
{
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QRect room = shown->availableGeometry();
    // The window manager's frame: where it is not known yet, a title bar.
    QMargins frame;
    if (const QWindow* window = windowHandle())
        frame = window->frameMargins();
    if (frame.isNull())
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    return {std::max(1, room.width() - frame.left() - frame.right()),
            std::max(1, room.height() - frame.top() - frame.bottom())};
}

void CDlgFontMaker::growToShowAll()
{
    // As large as showing every option asks, within the screen; never
    // smaller than the user made it.
    const QSize wanted = WholeSize().boundedTo(ScreenRoom()).expandedTo(minimumSizeHint());
    const QSize grown = size().expandedTo(wanted).boundedTo(ScreenRoom().expandedTo(minimumSizeHint()));
    if (grown == size())
        return;
    resize(grown);
    // Grown past the screen's edge: moved back onto it.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return;
    const QRect room = shown->availableGeometry();
    const QRect frame = frameGeometry();
    const QPoint at(std::clamp(frame.x(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())),
                    std::clamp(frame.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    if (at != frame.topLeft())
        move(at);
}

void CDlgFontMaker::fitNoteHeight()
{
    // A wrapped label asks for no height of its own: the dialog's minimum
    // size would not hold it, and its first size is made before the note
    // has a text.
    int needed = 0;
    if (m_wndFitNote->isVisibleTo(this) && layout()) {
        const QMargins margins = layout()->contentsMargins();
        needed = m_wndFitNote->heightForWidth(std::max(1, width() - margins.left() - margins.right()));
    }
    if (m_wndFitNote->minimumHeight() != needed)
        m_wndFitNote->setMinimumHeight(needed);
}

int CDlgFontMaker::encodingOfSelection() const
{
    return m_cbCharSet->currentIndex() < 0 ? kEncodingOneByte : m_cbCharSet->currentData().toInt();
}

void CDlgFontMaker::fillPreviewCodes()
{
    const QSignalBlocker b1(m_lbFirstByte), b2(m_lbSecondByte);
    const int encoding = encodingOfSelection();
    const auto fill = FillByteList;
    if (encoding == kEncodingOneByte) {
        // The previewed code is the second byte alone.
        const int last = m_chkCodePage->isChecked() ? 0xFF : 0x7F;
        fill(m_lbFirstByte, {{0x00, last}}, 0x00);
        fill(m_lbSecondByte, {{0x00, last}}, 0x41);
        m_lbFirstByte->setEnabled(false);
    } else if (encoding == kEncodingGbk) {
        fill(m_lbFirstByte, {{0x81, 0xF7}}, 0xCE);
        fill(m_lbSecondByte, {{0x40, 0x7E}, {0x80, 0xFE}}, 0xA2);
        m_lbFirstByte->setEnabled(true);
    } else {
        fill(m_lbFirstByte, {{0xA1, 0xF7}}, 0xCE);
        fill(m_lbSecondByte, {{0xA1, 0xFE}}, 0xA2);
        m_lbFirstByte->setEnabled(true);
    }
}

void CDlgFontMaker::reloadTables()
{
    const int country = m_cbCountry->currentIndex() < 0 ? 0 : m_cbCountry->currentData().toInt();
    if (m_cbCountry->currentIndex() >= 0)
        m_strCountryName = m_cbCountry->currentText();
    int codePage = 0;
    if (m_chkCodePage->isChecked() && m_cbCodePage->currentIndex() >= 0) {
        codePage = m_cbCodePage->currentData().toInt();
        m_nFileCodePage = codePage;
    }
    m_maker.LoadCodePageTables(country, codePage);
}

void CDlgFontMaker::RefreshPreview()
{
    if (!m_bInitialised || IsRunning())
        return;
    const auto byteOf = [](QListWidget* list) {
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : 0;
    };
    const unsigned code = static_cast<unsigned>(byteOf(m_lbFirstByte) << 8 | byteOf(m_lbSecondByte));
    m_wndPreview->Show(m_maker, code, -1);
    const QString note =
        CellFitLines(m_maker.LastFit(), AskedFace(m_maker), m_maker.CellWidth(), m_maker.CellHeight()).join(u'\n');
    m_wndFitNote->setText(note);
    m_wndFitNote->setVisible(!note.isEmpty());
    fitNoteHeight();
    if (isVisible())
        growToShowAll();
    const QSignalBlocker b(m_spYShift);
    m_spYShift->setValue(m_maker.m_nYOffset);
    if (m_chkCentered->isChecked()) {
        const QSignalBlocker bx(m_spXShift);
        m_spXShift->setValue(m_maker.m_nXOffset);
    }
}

void CDlgFontMaker::OnCodePageBox()
{
    if (IsRunning())
        return;
    const bool on = m_chkCodePage->isChecked();
    if (encodingOfSelection() == kEncodingOneByte) {
        // The second-byte list keeps its code; without the upper half a code
        // of 0x80 or above becomes 0x40.
        int code = m_lbSecondByte->currentItem() ? m_lbSecondByte->currentItem()->data(Qt::UserRole).toInt() : 0x41;
        if (!on && code >= 0x80)
            code = 0x40;
        fillPreviewCodes();
        const QSignalBlocker b(m_lbSecondByte);
        m_lbSecondByte->setCurrentRow(code);
    }
    m_cbCodePage->setEnabled(on);
    m_nTotal = on ? 256 : 128;
    m_wndProgress->setRange(0, m_nTotal);
    reloadTables();
    RefreshPreview();
}

void CDlgFontMaker::OnCharacterSet()
{
    if (IsRunning())
        return;
    const int encoding = encodingOfSelection();
    if (encoding == kEncodingGb2312 || encoding == kEncodingGb2312Traditional) {
        m_cbCodePage->setEnabled(false);
        m_cbCountry->setEnabled(false);
        m_chkCodePage->setEnabled(false);
    }
    m_maker.SetEncoding(encoding);
    fillPreviewCodes();
    RefreshPreview();
}

void CDlgFontMaker::OnTables()
{
    if (IsRunning())
        return;
    reloadTables();
    RefreshPreview();
}

void CDlgFontMaker::OnFace()
{
    if (IsRunning() || m_cbFace->currentIndex() < 0)
        return;
    fw::gfx::LogicalFont lf = m_maker.LogFont();
    lf.face = m_cbFace->currentText();
    m_maker.SetFace(lf.face, static_cast<uint16_t>(lf.height), 0, lf.italic ? 1 : 0, lf.weight >= 600);
    m_strRequestedFace = lf.face;
    m_strFallbackFace.clear();
    m_wndFaceNote->setVisible(false);
    RefreshPreview();
}

void CDlgFontMaker::OnSize()
{
    if (IsRunning())
        return;
    int size = m_spSize->value();
    if (size > 255)
        size = 256;
    if (size < 1)
        size = 0;
    if (size != m_spSize->value()) {
        const QSignalBlocker b(m_spSize);
        m_spSize->setValue(size);
    }
    // Enter in the box (which also builds) and an edit that ends give the
    // value it holds once more: only a changed size re-creates the font, so
    // the first point size stays until the size is changed.
    if (size == m_nShownSize)
        return;
    m_nShownSize = size;
    if (size > 7) {
        // From now on a height in pixels.
        fw::gfx::LogicalFont lf = m_maker.LogFont();
        lf.height = size;
        m_maker.SetFace(lf.face, static_cast<uint16_t>(size), 0, m_chkItalic->isChecked() ? 1 : 0,
                        m_chkBold->isChecked());
    }
    RefreshPreview();
}

void CDlgFontMaker::OnStyle()
{
    if (IsRunning())
        return;
    m_maker.SetStyle(m_chkItalic->isChecked() ? 1 : 0, m_chkBold->isChecked());
    RefreshPreview();
}

void CDlgFontMaker::OnScale()
{
    if (IsRunning())
        return;
    for (QSpinBox* s : {m_spXScale, m_spYScale}) {
        if (std::abs(s->value()) > 10) {
            const QSignalBlocker b(s);
            s->setValue(std::clamp(s->value(), -10, 10));
        }
    }
    m_maker.SetXScale(m_spXScale->value());
    m_maker.SetYScale(m_spYScale->value());
    RefreshPreview();
}

void CDlgFontMaker::OnXShift()
{
    if (IsRunning() || std::abs(m_spXShift->value()) > 256)
        return;
    m_maker.SetXShift(m_spXShift->value());
    RefreshPreview();
}

void CDlgFontMaker::OnYShift()
{
    if (IsRunning() || std::abs(m_spYShift->value()) > 256)
        return;
    const int value = m_spYShift->value();
    if (m_chkBottomed->isChecked())
        m_maker.m_nBaselineAdjust = value - m_maker.m_nBottomOffset;
    m_maker.SetYShift(value);
    RefreshPreview();
}

void CDlgFontMaker::OnReverse()
{
    if (IsRunning())
        return;
    m_maker.SetReverse(m_chkReverse->isChecked());
    RefreshPreview();
}

void CDlgFontMaker::OnCentered()
{
    if (IsRunning())
        return;
    const bool on = m_chkCentered->isChecked();
    m_maker.m_bCentre = on ? 1 : 0;
    m_spXShift->setEnabled(!on);
    if (!on) {
        m_maker.SetXShift(m_spXShift->value());
    }
    RefreshPreview();
}

void CDlgFontMaker::OnBottomed()
{
    if (IsRunning())
        return;
    const bool on = m_chkBottomed->isChecked();
    m_maker.m_bBottom = on ? 1 : 0;
    if (!on)
        m_maker.m_nBaselineAdjust = 0;
    RefreshPreview();
}

void CDlgFontMaker::OnDefault()
{
    if (IsRunning())
        return;
    {
        const QSignalBlocker b[] = {QSignalBlocker(m_spXScale), QSignalBlocker(m_spYScale),
                                    QSignalBlocker(m_spXShift), QSignalBlocker(m_spYShift)};
        for (QSpinBox* s : {m_spXScale, m_spYScale, m_spXShift, m_spYShift})
            s->setValue(0);
    }
    m_maker.SetXScale(0);
    m_maker.SetYScale(0);
    m_maker.SetXShift(0);
    m_maker.SetYShift(0);
    m_maker.m_nBottomOffset = 0;
    m_maker.m_nBaselineAdjust = 0;
    m_maker.m_bCentre = 0;
    m_maker.m_bBottom = 0;
    m_maker.SetReverse(false);
    m_chkCentered->setChecked(false);
    m_chkBottomed->setChecked(false);
    m_chkReverse->setChecked(false);
    m_spXShift->setEnabled(true);
    m_spYShift->setEnabled(true);
    RefreshPreview();
}

void CDlgFontMaker::EnableControls(bool enable)
{
    // The character-set inputs come back as the slot's mode has them.
    m_cbCharSet->setEnabled(enable && m_nMode == kModeGb2312);
    m_cbCountry->setEnabled(enable && m_nMode == kModeAscii);
    m_chkCodePage->setEnabled(enable && m_nMode == kModeAscii);
    m_cbCodePage->setEnabled(enable && m_nMode == kModeAscii && m_chkCodePage->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{m_cbFace, m_spSize, m_spXScale, m_spYScale, m_spYShift,
                                                      m_lbSecondByte, m_chkReverse, m_btnGenerate, m_btnCancel,
                                                      m_chkCentered, m_chkBottomed, m_btnDefault, m_chkItalic,
                                                      m_chkBold})
        w->setEnabled(enable);
    m_spXShift->setEnabled(enable && !m_chkCentered->isChecked());
    m_lbFirstByte->setEnabled(enable && encodingOfSelection() != kEncodingOneByte);
}

void CDlgFontMaker::OnGenerate()
{
    if (IsRunning() || !m_maker.HasFont())
        return;
    // Everything the worker needs, read here on the user-interface thread.
    reloadTables();
    m_maker.SetEncoding(encodingOfSelection());
    const QString face = m_cbFace->currentIndex() < 0 ? QStringLiteral("宋体") : m_cbFace->currentText();
    Snapshot s;
    switch (m_nMode) {
    case kModeAscii:
        s.name = QString::asprintf("%d_ASCII_", m_nHeight) + m_strCountryName +
                 QString::asprintf("_CP%d (%dx%d)", m_nFileCodePage, m_nWidth, m_nHeight);
        break;
    case kModeGb2312: s.name = QString::asprintf("%d_GB2312_", m_nHeight) + face; break;
    case kModeGbk: s.name = QString::asprintf("%d_GBK_", m_nHeight) + face; break;
    default: return;
    }
    if (m_nMode != kModeAscii)
        s.name += QString::asprintf(" (%dx%d)", m_nWidth, m_nHeight);
    s.userFolder = m_strUserFontFolder.isEmpty() ? CFontLibrary::GetUserFontFolder() : m_strUserFontFolder;
    if (!s.userFolder.endsWith(u'/'))
        s.userFolder += u'/';
    s.projectFolder =
        m_strProjectFontFolder.isEmpty() ? theApp.m_fontLibrary.GetProjectFontFolder() : m_strProjectFontFolder;
    if (!s.projectFolder.isEmpty() && !s.projectFolder.endsWith(u'/'))
        s.projectFolder += u'/';
    m_nTotal = m_nMode == kModeAscii ? (m_chkCodePage->isChecked() ? 256 : 128)
                                     : m_nMode == kModeGb2312 ? 8178 : 23940;
    m_wndProgress->setRange(0, m_nTotal);
    m_wndProgress->setValue(0);
    m_maker.ResetCounter();
    m_maker.SetStopFlag(&m_bStop);

    EnableControls(false);
    m_btnCancel->setEnabled(true); // stops the run
    m_bStop = false;
    m_nOutcome = kRunning;
    m_bRunning = true;
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread([this, s] {
        // The file goes to both folders as one group: both copies take the
        // new file, or neither does.
        QString error;
        const QByteArray bytes = m_maker.BuildMultiByteFile();
        int outcome = kFailed;
        if (m_bStop.load()) {
            outcome = kCancelled;
        } else if (!bytes.isNull() && !s.projectFolder.isEmpty() && CFontLibrary::MakeFontFolder(s.userFolder, &error)) {
            const QString file = s.name + QStringLiteral(".bin");
            // What killed runs left in either folder goes first.
            const fw::FileGroupScope scope = FontFolderGroupScope(s.projectFolder, s.userFolder);
            fw::SweepAbandonedEntries(s.projectFolder, scope);
            fw::SweepAbandonedEntries(s.userFolder, scope);
            // The journal goes where no one else may have written it: on a
            // disk that keeps no permissions (a stick) its recovery would
            // not reach the user's folder.
            fw::FileGroup group(fw::FolderKeepsNoPermissions(s.projectFolder) ? s.userFolder : s.projectFolder);
            const bool staged =
                group.Write(fw::FileIn(s.projectFolder, file), bytes, &error) &&
                group.Write(s.userFolder + file, bytes, &error);
            if (m_bStop.load())
                outcome = kCancelled;
            else if (staged && group.Commit(&error))
                outcome = kWritten;
            group.Abandon();
        }
        m_strWorkerName = outcome == kWritten ? s.name : QString();
        m_strWorkerError = error;
        m_nOutcome.store(outcome);
        m_bRunning.store(false);
    });
    m_timer->start();
}

void CDlgFontMaker::onTimer()
{
    m_wndProgress->setValue(std::min(m_maker.GetProgress(), m_nTotal));
    if (m_bRunning.load())
        return;
    m_timer->stop();
    finish();
}

void CDlgFontMaker::finish()
{
    if (m_worker.joinable())
        m_worker.join();
    m_maker.SetStopFlag(nullptr);
    const int outcome = m_nOutcome.load();
    if (outcome == kWritten) {
        m_wndProgress->setValue(m_nTotal);
        m_strResultName = m_strWorkerName;
        if (theApp.m_projectManager.m_bLoaded)
            theApp.m_projectManager.SetModified();
        EnableControls(true);
        // How the glyphs were fitted to the cell, said once for the file.
        for (const QString& line :
             CellFitLines(m_maker.LastFit(), AskedFace(m_maker), m_maker.CellWidth(), m_maker.CellHeight()))
            theApp.PrintOutput(line);
        fw::MessageBox(this, text(kTextSucceeded), windowTitle(), MB_OK);
        accept();
        return;
    }
    m_strResultName.clear();
    m_wndProgress->setValue(0);
    EnableControls(true);
    if (outcome == kFailed) {
        if (!m_strWorkerError.isEmpty())
            theApp.PrintOutput(
                FillTextMarkers(theApp.m_Multilingual.Output(OutputText::ErrorLine), {m_strWorkerError}));
        fw::MessageBox(this, text(kTextFailed), windowTitle(), MB_OK | MB_ICONERROR);
    }
    RefreshPreview();
}

void CDlgFontMaker::WaitForResult()
{
    while (m_bRunning.load() || m_timer->isActive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void CDlgFontMaker::OnCancel()
{
    if (m_bRunning.load()) {
        // Stops the worker; the dialog stays open with the slot unchanged.
        m_bStop = true;
        return;
    }
    m_strResultName.clear();
    reject();
}

void CDlgFontMaker::showEvent(QShowEvent* event)
{
    // The first size fits the screen, before the dialog is placed on it.
    if (!event->spontaneous() && !m_bSized) {
        m_bSized = true;
        fitNoteHeight();
        resize(WholeSize().boundedTo(ScreenRoom()).expandedTo(minimumSizeHint()));
    }
    QDialog::showEvent(event);
    placePreview();
}

void CDlgFontMaker::closeEvent(QCloseEvent* event)
{
    if (m_bRunning.load() || m_timer->isActive()) {
        event->ignore();
        return;
    }
    m_strResultName.clear();
    QDialog::closeEvent(event);
}

void CDlgFontMaker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!m_bRunning.load() && !m_timer->isActive())
            OnCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}
