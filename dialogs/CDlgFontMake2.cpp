/*
 * Runs a dialog that edits the options of two fonts, one for single-byte characters and one for
 * double-byte (DBCS) characters, previews a character of each and starts a background job that
 * builds the font files. Options travel from the controls through m_settings into the two font
 * makers inside m_job, which also draw the previews, so the option handlers return at once while
 * IsRunning() holds. m_bUpdating keeps those handlers quiet while code fills the controls.
 * InitDialog has to run before any preview is drawn. OnGenerate starts the job, onTimer polls it,
 * and finish either accepts the dialog or gives the controls back.
 */
#include "dialogs/CDlgFontMake2.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/FontBuilderSupport.h"
#include "fonts/maker/CFontLibrary.h"
#include "fonts/maker/FontCodeTables.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/GlyphFace.h"
#include "fw/text/CodePage.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/WholeSpinBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum : int {
    kTextWidthColon = 60,
    kTextHeightColon = 61,
    kTextNameColon = 62,
    kTextSizeColon = 63,
    kTextOutputLibrary = 64,
    kTextDbcsWidth = 65,
    kTextExtraData = 66,
    kTextBaseline = 67,
};

using namespace FontBuilderText;

// One row of the DBCS list: the caption shown and the encoding number stored with the list item,
// which dbcsEncoding() reads back.
struct DbcsRow {
    const char* name;
    int encoding;
};
// The order matters beyond this list: dbcsChecks in the settings and the member table in
// OnGenerate use the same positions, so index 2 is Big5 in all three. A new or moved row needs the
// same change there and in the loops that count to 5.
constexpr DbcsRow kDbcsRows[5] = {
    {"936 GB2312 (Simplified Chinese)", kEncodingGb2312}, {"936 GBK (Simplified Chinese)", kEncodingGbk},
    {"950 Big5 (Traditional Chinese)", kEncodingBig5},    {"949 EUC-KR (Korea)", kEncodingKorean},
    {"932 Shift-JIS (Japanese)", kEncodingShiftJis},
};

// Applied by OnDefault after it has cleared the font's other settings. It has to stay within the 4
// to 256 range of the size control.
constexpr int kDefaultSize = 23;

} // namespace

CDlgFontMake2::CDlgFontMake2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontMake2_416"));
    buildControls();
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] { onTimer(); });
}

// The worker thread uses m_job, a member of this dialog, so it must have ended before the members
// are destroyed. Asking it to stop first keeps the wait from lasting the whole build.
CDlgFontMake2::~CDlgFontMake2()
{
    m_job.RequestStop();
    m_job.Wait();
}

// Fills the dialog before it is shown. The second InitDialog call, made by showEvent, then returns
// at once because m_bInitialised is set.
int CDlgFontMake2::DoModal()
{
    InitDialog();
    return fw::DoModal(*this);
}

// Prefers a folder set in m_strFolder over the project's font folder, and ends it with one slash,
// so "a/fonts" becomes "a/fonts/". An empty result stays empty, and callers test for that to mean
// there is no folder to use.
QString CDlgFontMake2::folder() const
{
    QString f = m_strFolder.isEmpty() ? theApp.m_fontLibrary.GetProjectFontFolder() : m_strFolder;
    if (!f.isEmpty() && !f.endsWith(u'/'))
        f += u'/';
    return f;
}

// Loads m_settings from the file that belongs to m_nFontId. False means no folder or no readable
// file, and InitDialog then picks default faces instead.
bool CDlgFontMake2::ReadSettingsFile()
{
    const QString dir = folder();
    if (dir.isEmpty() || !ReadFontSettingsFile(fw::FileIn(dir, CFontLibrary::SettingsFileName(m_nFontId)), &m_settings))
        return false;
    // m_nWidth and m_nHeight repeat the cell size held in m_settings; controlsToSettings sets both
    // copies together as well, so keep them in step.
    m_nWidth = m_settings.width;
    m_nHeight = m_settings.height;
    return true;
}

// Returns false without trying to write when there is no folder.
bool CDlgFontMake2::WriteSettingsFile() const
{
    const QString dir = folder();
    // Back under the name it was found under, in whatever case.
    return !dir.isEmpty() &&
           WriteFontSettingsFile(fw::FileIn(dir, CFontLibrary::SettingsFileName(m_nFontId)), m_settings);
}

// Creates the controls, lays them out and connects them, but sets no captions and fills no lists;
// applyTexts and InitDialog do that. The check boxes use clicked and the combo boxes activated,
// which Qt emits only for the user's own actions. The spin boxes use valueChanged, which also
// fires for setValue in code, so code that sets them needs a QSignalBlocker or m_bUpdating.
void CDlgFontMake2::buildControls()
{
    const auto spin = [this](int low, int high) {
        auto* s = new fw::CWholeSpinBox(this);
        s->setRange(low, high);
        return s;
    };
    m_spWidth = spin(4, 128);
    m_spHeight = spin(8, 128);
    m_spDbcsWidth = spin(4, 128);
    m_spBaseline = spin(0, 128);
    m_chkCountry = new QCheckBox(this);
    m_chkCodePage = new QCheckBox(this);
    m_chkDbcs = new QCheckBox(QStringLiteral("DBCS (GB2312、GBK、BIG5、EUC_KR、SJIS)"), this);
    m_chkDbcsWidth = new QCheckBox(this);
    m_chkExt = new QCheckBox(this);
    m_chkBaseline = new QCheckBox(this);
    m_cbCountry = new QComboBox(this);
    m_cbCodePage = new QComboBox(this);
    m_lbDbcs = new QListWidget(this);
    m_lbDbcs->setMaximumHeight(100);
    m_lbSingle = new QListWidget(this);
    m_lbFirstByte = new QListWidget(this);
    m_lbSecondByte = new QListWidget(this);
    for (QListWidget* list : {m_lbSingle, m_lbFirstByte, m_lbSecondByte}) {
        list->setFixedWidth(56);
        list->setMinimumHeight(100);
    }
    m_wndSize1 = new QLabel(this);
    m_wndSize3 = new QLabel(this);
    // What each preview's font does to fit its cell.
    m_wndFitNote1 = new QLabel(this);
    m_wndFitNote3 = new QLabel(this);
    m_wndFitNote1->setObjectName(QStringLiteral("FitNote1"));
    m_wndFitNote3->setObjectName(QStringLiteral("FitNote3"));
    for (QLabel* note : {m_wndFitNote1, m_wndFitNote3}) {
        note->setWordWrap(true);
        note->setVisible(false);
    }
    m_btnGenerate = new QPushButton(this);
    m_btnCancel = new QPushButton(this);
    m_wndProgress = new QProgressBar(this);

    // The output: cell size, the single-byte files, the DBCS files.
    auto* output = new QGroupBox(this);
    output->setObjectName(QStringLiteral("OutputGroup"));
    auto* og = new QGridLayout(output);
    auto* wl = new QLabel(this);
    auto* hl = new QLabel(this);
    wl->setObjectName(QStringLiteral("WidthLabel"));
    hl->setObjectName(QStringLiteral("HeightLabel"));
    og->addWidget(wl, 0, 0);
    og->addWidget(m_spWidth, 0, 1);
    og->addWidget(hl, 0, 2);
    og->addWidget(m_spHeight, 0, 3);
    og->addWidget(m_chkCountry, 1, 0, 1, 2);
    og->addWidget(m_cbCountry, 1, 2, 1, 2);
    og->addWidget(m_chkCodePage, 2, 0, 1, 2);
    og->addWidget(m_cbCodePage, 2, 2, 1, 2);
    og->addWidget(m_chkExt, 3, 0, 1, 2);
    og->addWidget(m_chkBaseline, 3, 2);
    og->addWidget(m_spBaseline, 3, 3);
    og->addWidget(m_chkDbcs, 4, 0, 1, 4);
    og->addWidget(m_lbDbcs, 5, 0, 1, 4);
    og->addWidget(m_chkDbcsWidth, 6, 0, 1, 2);
    og->addWidget(m_spDbcsWidth, 6, 2);

    // One group of options per font.
    QHBoxLayout* fonts = new QHBoxLayout;
    for (int f = 0; f < 2; ++f) {
        FontControls& c = m_font[f];
        c.group = new QGroupBox(this);
        // The group names carry 1 and 3, as the captions do, while the label names further down
        // carry the loop index 0 or 1.
        c.group->setObjectName(QStringLiteral("Font%1Group").arg(f == 0 ? 1 : 3));
        auto* g = new QGridLayout(c.group);
        c.face = new QComboBox(this);
        c.face->setMinimumWidth(160);
        c.size = spin(4, 256);
        c.xScale = spin(-64, 64);
        c.yScale = spin(-64, 64);
        c.xShift = spin(-256, 256);
        c.yShift = spin(-256, 256);
        c.italic = new QCheckBox(this);
        c.bold = new QCheckBox(this);
        c.centered = new QCheckBox(this);
        c.bottomed = new QCheckBox(this);
        c.reverse = new QCheckBox(this);
        c.reset = new QPushButton(this);
        c.faceNote = new QLabel(this);
        c.faceNote->setWordWrap(true);
        c.faceNote->setVisible(false);
        // applyTexts finds these labels again by name, for example Font1Label3 for the X scale
        // label of the second font. Its caption array must therefore keep the order used in the
        // grid below.
        QLabel* labels[7];
        for (int i = 0; i < 7; ++i) {
            labels[i] = new QLabel(this);
            labels[i]->setObjectName(QStringLiteral("Font%1Label%2").arg(f).arg(i));
        }
        g->addWidget(labels[0], 0, 0);
        g->addWidget(c.face, 0, 1, 1, 3);
        g->addWidget(labels[1], 1, 0);
        g->addWidget(c.size, 1, 1);
        g->addWidget(c.italic, 1, 2);
        g->addWidget(c.bold, 1, 3);
        g->addWidget(c.faceNote, 2, 0, 1, 4);
        g->addWidget(labels[2], 3, 0, 1, 4);
        g->addWidget(labels[3], 4, 0);
        g->addWidget(c.xScale, 4, 1);
        g->addWidget(labels[4], 4, 2);
        g->addWidget(c.yScale, 4, 3);
        g->addWidget(labels[5], 5, 0);
        g->addWidget(c.xShift, 5, 1);
        g->addWidget(labels[6], 5, 2);
        g->addWidget(c.yShift, 5, 3);
        g->addWidget(c.centered, 6, 0, 1, 2);
        g->addWidget(c.bottomed, 6, 2, 1, 2);
        g->addWidget(c.reverse, 7, 0, 1, 2);
        g->addWidget(c.reset, 7, 2, 1, 2);
        fonts->addWidget(c.group);

        // f is captured by value, because the handlers run long after the loop has ended.
        connect(c.face, &QComboBox::activated, this, [this, f] { OnFace(f); });
        connect(c.size, &QSpinBox::valueChanged, this, [this, f] { OnSize(f); });
        connect(c.xScale, &QSpinBox::valueChanged, this, [this, f] { OnScale(f); });
        connect(c.yScale, &QSpinBox::valueChanged, this, [this, f] { OnScale(f); });
        connect(c.xShift, &QSpinBox::valueChanged, this, [this, f] { OnShift(f); });
        connect(c.yShift, &QSpinBox::valueChanged, this, [this, f] { OnShift(f); });
        connect(c.italic, &QCheckBox::clicked, this, [this, f] { OnStyle(f); });
        connect(c.bold, &QCheckBox::clicked, this, [this, f] { OnStyle(f); });
        connect(c.centered, &QCheckBox::clicked, this, [this, f] { OnCentered(f); });
        connect(c.bottomed, &QCheckBox::clicked, this, [this, f] { OnBottomed(f); });
        connect(c.reverse, &QCheckBox::clicked, this, [this, f] { OnReverse(f); });
        connect(c.reset, &QPushButton::clicked, this, [this, f] { OnDefault(f); });
    }

    // The previews: each cell centred in its group, the code lists beside.
    m_grpPreview1 = new QGroupBox(this);
    m_grpPreview1->setObjectName(QStringLiteral("Preview1Group"));
    m_grpPreview3 = new QGroupBox(this);
    m_grpPreview3->setObjectName(QStringLiteral("Preview3Group"));
    m_wndPreview1 = new CFontPreview(m_grpPreview1);
    m_wndPreview3 = new CFontPreview(m_grpPreview3);
    m_wndPreview1->setObjectName(QStringLiteral("Preview1"));
    m_wndPreview3->setObjectName(QStringLiteral("Preview3"));
    for (QGroupBox* g : {m_grpPreview1, m_grpPreview3})
        g->setMinimumSize(160, 150);
    auto* previews = new QHBoxLayout;
    auto* p1 = new QVBoxLayout;
    p1->addWidget(m_grpPreview1, 1);
    p1->addWidget(m_wndSize1);
    p1->addWidget(m_wndFitNote1);
    auto* p3 = new QVBoxLayout;
    p3->addWidget(m_grpPreview3, 1);
    p3->addWidget(m_wndSize3);
    p3->addWidget(m_wndFitNote3);
    previews->addLayout(p1, 1);
    previews->addWidget(m_lbSingle);
    previews->addLayout(p3, 1);
    previews->addWidget(m_lbFirstByte);
    previews->addWidget(m_lbSecondByte);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_wndProgress, 1);
    buttons->addWidget(m_btnGenerate);
    buttons->addWidget(m_btnCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(output);
    top->addLayout(fonts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(previews, 1);
    layout->addLayout(buttons);
    m_btnGenerate->setDefault(true);

    connect(m_btnGenerate, &QPushButton::clicked, this, [this] { OnGenerate(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_spWidth, &QSpinBox::valueChanged, this, [this] { OnCellSize(); });
    connect(m_spHeight, &QSpinBox::valueChanged, this, [this] { OnCellSize(); });
    connect(m_spDbcsWidth, &QSpinBox::valueChanged, this, [this] { OnCellSize(); });
    connect(m_spBaseline, &QSpinBox::valueChanged, this, [this] { OnBaseline(); });
    connect(m_chkBaseline, &QCheckBox::clicked, this, [this] { OnBaselineOption(); });
    // The click has already toggled the box, so the handler ticks it again. setChecked does not
    // emit clicked, so this does not call itself.
    connect(m_chkCountry, &QCheckBox::clicked, this, [this] {
        // The country file is always made.
        m_chkCountry->setChecked(true);
    });
    connect(m_chkCodePage, &QCheckBox::clicked, this, [this] { OnCodePageOption(); });
    connect(m_chkDbcs, &QCheckBox::clicked, this, [this] { OnDbcsOption(); });
    // Ticking this box switches the DBCS cell from twice the single-byte width to its own width,
    // so the cell layout is worked out again through OnCellSize.
    connect(m_chkDbcsWidth, &QCheckBox::clicked, this, [this] {
        if (m_bUpdating || IsRunning())
            return;
        m_settings.dbcsWidthOn = m_chkDbcsWidth->isChecked() ? 1 : 0;
        m_spDbcsWidth->setEnabled(m_settings.dbcsWidthOn != 0);
        OnCellSize();
    });
    connect(m_chkExt, &QCheckBox::clicked, this, [this] { m_settings.autoSpareInfo = m_chkExt->isChecked() ? 1 : 0; });
    connect(m_cbCountry, &QComboBox::activated, this, [this] { OnTables(); });
    connect(m_cbCodePage, &QComboBox::activated, this, [this] { OnTables(); });
    // Only the current row has a handler. A change to a row's tick is not signalled here and is
    // picked up by the next controlsToSettings, at the latest when OnGenerate calls applyOptions.
    connect(m_lbDbcs, &QListWidget::currentRowChanged, this, [this] { OnDbcsRow(); });
    connect(m_lbSingle, &QListWidget::currentRowChanged, this, [this] { RefreshPreviews(); });
    connect(m_lbFirstByte, &QListWidget::currentRowChanged, this, [this] { RefreshPreviews(); });
    connect(m_lbSecondByte, &QListWidget::currentRowChanged, this, [this] { RefreshPreviews(); });
}

// Sets the captions on controls that buildControls has made. The labels are looked up by object
// name, and findChild searches nested children too, so it still finds them after the layouts have
// moved them into their group boxes.
void CDlgFontMake2::applyTexts()
{
    setWindowTitle(text(kTextCaption));
    if (auto* g = findChild<QGroupBox*>(QStringLiteral("OutputGroup")))
        g->setTitle(text(kTextOutputLibrary));
    findChild<QLabel*>(QStringLiteral("WidthLabel"))->setText(text(kTextWidthColon));
    findChild<QLabel*>(QStringLiteral("HeightLabel"))->setText(text(kTextHeightColon));
    m_chkCountry->setText(text(kTextCountry));
    m_chkCodePage->setText(text(kTextCodePage));
    m_chkDbcsWidth->setText(text(kTextDbcsWidth));
    m_chkExt->setText(text(kTextExtraData));
    m_chkBaseline->setText(text(kTextBaseline));
    m_grpPreview1->setTitle(text(kTextPreview));
    m_grpPreview3->setTitle(text(kTextPreview));
    for (int f = 0; f < 2; ++f) {
        FontControls& c = m_font[f];
        c.group->setTitle(PlainTitle(text(kTextFont)) + (f == 0 ? QStringLiteral(" 1") : QStringLiteral(" 3")));
        const int labels[7] = {kTextNameColon, kTextSizeColon, kTextScaleShift, kTextXScale,
                               kTextYScale,    kTextXShift,    kTextYShift};
        for (int i = 0; i < 7; ++i)
            findChild<QLabel*>(QStringLiteral("Font%1Label%2").arg(f).arg(i))->setText(text(labels[i]));
        c.italic->setText(text(kTextItalic));
        c.bold->setText(text(kTextBold));
        c.centered->setText(text(kTextCentered));
        c.bottomed->setText(text(kTextBottomed));
        c.reverse->setText(text(kTextReverse));
        c.reset->setText(text(kTextDefault));
    }
    m_btnGenerate->setText(text(kTextGenerate));
    m_btnCancel->setText(text(kTextCancel));
}

// Fills the lists, loads the saved settings or chooses defaults, and passes the result to the
// makers; it does this once per dialog. The order is fixed: the lists must be full before saved
// rows can be selected, and settingsToControls must come before applyOptions, which reads the
// controls back and would otherwise replace the loaded settings with the controls' starting
// values.
void CDlgFontMake2::InitDialog()
{
    if (m_bInitialised)
        return;
    m_bUpdating = true;
    // A negative value means the caller has not set the flag, so the device model of the current
    // project decides. A value of 0 or more set beforehand is kept.
    if (m_bModelAutoWidth < 0 || m_bModelDbcsWidth < 0) {
        const CProjectManager& p = theApp.m_projectManager;
        if (m_bModelAutoWidth < 0)
            m_bModelAutoWidth = theApp.m_devModels.GetModelAutoWidth(p.m_config.m_strDeviceModel, p.m_nRotation);
        if (m_bModelDbcsWidth < 0)
            m_bModelDbcsWidth = theApp.m_devModels.GetModelDbcsWidth(p.m_config.m_strDeviceModel, p.m_nRotation);
    }
    m_cbCountry->clear();
    for (int id = kFirstCountry; id < kFirstCountry + kCountryCount; ++id)
        m_cbCountry->addItem(QString::fromUtf16(CountryName(id)), id);
    m_cbCountry->setCurrentIndex(0);
    m_lbDbcs->clear();
    for (const DbcsRow& r : kDbcsRows) {
        auto* item = new QListWidgetItem(QString::fromLatin1(r.name), m_lbDbcs);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, r.encoding);
    }
    m_lbDbcs->setCurrentRow(0);
    m_cbCodePage->clear();
    // Lists only code pages that are both installed and supported, leaving out 858. The row
    // numbers therefore depend on the machine, and codePageRow in the settings is such a row
    // number, not a code page number.
    for (const fw::InstalledCodePage& cp : fw::InstalledCodePages())
        if (IsSupportedCodePage(cp.number) && cp.number != 858)
            m_cbCodePage->addItem(cp.name, cp.number);
    m_cbCodePage->setCurrentIndex(0);
    const QStringList families = fw::gfx::InstalledFamilies();
    // Face names that begin with @ are the vertical-writing variants on Windows. They are offered
    // for the DBCS font only.
    for (const QString& face : families) {
        if (!face.startsWith(u'@'))
            m_font[0].face->addItem(face);
        m_font[1].face->addItem(face);
    }

    const bool haveSettings = ReadSettingsFile();
    FaceChoice faces[2];
    if (haveSettings) {
        faces[0] = KeepFace(m_font[0].face, m_settings.font1.name);
        // With no saved name for font 3, faces[1] keeps its default value and no face is looked up
        // for it.
        if (!m_settings.font3.name.isEmpty())
            faces[1] = KeepFace(m_font[1].face, m_settings.font3.name);
    } else {
        faces[0] = ChooseFace(m_font[0].face, {QStringLiteral("宋体"), QStringLiteral("Times New Roman")});
        faces[1] = ChooseFace(m_font[1].face, {QStringLiteral("宋体"), QStringLiteral("微软雅黑")});
        // Stores the faces that were really selected, which need not be the ones asked for above.
        m_settings.font1.name = m_font[0].face->currentText();
        m_settings.font3.name = m_font[1].face->currentText();
    }
    for (int f = 0; f < 2; ++f) {
        // The :: is needed: inside the class the plain name finds the member FallbackNote(), which
        // takes no argument and joins the notes stored here.
        m_strFallback[f] = ::FallbackNote(faces[f]);
        m_font[f].faceNote->setText(m_strFallback[f]);
        m_font[f].faceNote->setVisible(!m_strFallback[f].isEmpty());
    }
    m_wndProgress->setVisible(false);
    settingsToControls();
    applyTexts();
    m_bUpdating = false;
    // Runs after m_bUpdating is cleared but before m_bInitialised is set, so a RefreshPreviews
    // call up to this point would return without drawing.
    applyOptions();
    layoutPreviews();
    m_bInitialised = true;
    // Both previews once the window is there.
    QTimer::singleShot(100, this, [this] { RefreshPreviews(); });
}

// Shows m_settings in the controls, then works out which controls are enabled. InitDialog uses it
// after loading, OnDbcsOption after a switch and EnableControls after a run. It rebuilds the code
// lists, so the selected preview characters go back to their defaults.
void CDlgFontMake2::settingsToControls()
{
    // The earlier value is put back at the end rather than false, because InitDialog calls this
    // while it is itself holding the flag.
    const bool was = m_bUpdating;
    m_bUpdating = true;
    const CFontSettings& s = m_settings;
    m_spWidth->setValue(s.width);
    m_spHeight->setValue(s.height);
    m_spDbcsWidth->setValue(s.dbcsWidth);
    m_spBaseline->setValue(s.baseline);
    m_chkCountry->setChecked(true);
    m_chkCodePage->setChecked(s.codePageOn != 0);
    m_chkDbcs->setChecked(s.dbcsOn != 0);
    m_chkDbcsWidth->setChecked(s.dbcsWidthOn != 0);
    m_chkExt->setChecked(s.autoSpareInfo != 0);
    m_chkBaseline->setChecked(s.baselineOn != 0);
    // A saved row may lie beyond the list on this machine, for instance when fewer code pages are
    // installed. The selection is then left as it is.
    if (s.countryRow >= 0 && s.countryRow < m_cbCountry->count())
        m_cbCountry->setCurrentIndex(s.countryRow);
    if (s.codePageRow >= 0 && s.codePageRow < m_cbCodePage->count())
        m_cbCodePage->setCurrentIndex(s.codePageRow);
    if (s.dbcsRow >= 0 && s.dbcsRow < m_lbDbcs->count())
        m_lbDbcs->setCurrentRow(s.dbcsRow);
    for (int i = 0; i < 5 && i < m_lbDbcs->count(); ++i)
        m_lbDbcs->item(i)->setCheckState(s.dbcsChecks[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    m_nDbcsEncoding = dbcsEncoding();
    for (int f = 0; f < 2; ++f) {
        const CFontFaceSettings& fs = f == 0 ? s.font1 : s.font3;
        FontControls& c = m_font[f];
        c.size->setValue(fs.size);
        c.xScale->setValue(fs.scaleX);
        c.yScale->setValue(fs.scaleY);
        c.xShift->setValue(fs.shiftX);
        c.yShift->setValue(fs.shiftY);
        c.italic->setChecked(fs.italic != 0);
        c.bold->setChecked(fs.bold != 0);
        c.centered->setChecked(fs.centered != 0);
        c.bottomed->setChecked(fs.bottomed != 0);
        c.reverse->setChecked(fs.reverse != 0);
    }
    // Both fills read controls set above: the code-page tick decides how many single-byte codes
    // there are, and the current DBCS row decides the byte ranges.
    fillSingleCodes();
    fillDbcsCodes();
    // What follows which option.
    m_cbCodePage->setEnabled(s.codePageOn != 0);
    m_spBaseline->setEnabled(s.baselineOn != 0);
    // The extra-data and DBCS-width options depend on the device model as well as on the settings.
    // A model flag of 0 keeps the box disabled whatever the file says, though its tick is still
    // shown.
    m_chkExt->setEnabled(m_bModelAutoWidth > 0);
    m_chkDbcsWidth->setEnabled(m_bModelDbcsWidth > 0 && s.dbcsOn != 0);
    m_spDbcsWidth->setEnabled(s.dbcsWidthOn != 0 && s.dbcsOn != 0);
    const bool dbcs = s.dbcsOn != 0;
    // These are enabled outright because EnableControls(false) may have disabled them for a run.
    for (QWidget* w : std::initializer_list<QWidget*>{m_spWidth, m_spHeight, m_cbCountry, m_chkCountry, m_chkCodePage,
                                                      m_chkDbcs, m_lbSingle, m_font[0].face, m_font[0].size,
                                                      m_font[0].xScale, m_font[0].yScale, m_font[0].italic,
                                                      m_font[0].bold, m_font[0].centered, m_font[0].bottomed,
                                                      m_font[0].reverse, m_font[0].reset})
        w->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_lbDbcs, m_lbFirstByte, m_lbSecondByte, m_font[1].face,
                                                      m_font[1].size, m_font[1].xScale, m_font[1].yScale,
                                                      m_font[1].italic, m_font[1].bold, m_font[1].centered,
                                                      m_font[1].bottomed, m_font[1].reverse, m_font[1].reset})
        w->setEnabled(dbcs);
    // A shift can be edited only while nothing else decides it: centring takes over the X shift,
    // and bottom alignment or a common baseline takes over the Y shift. Font 3 needs DBCS switched
    // on as well.
    for (int f = 0; f < 2; ++f) {
        const CFontFaceSettings& fs = f == 0 ? s.font1 : s.font3;
        const bool on = f == 0 || dbcs;
        m_font[f].xShift->setEnabled(on && !fs.centered);
        m_font[f].yShift->setEnabled(on && !fs.bottomed && !s.baselineOn);
    }
    m_btnGenerate->setEnabled(true);
    m_bUpdating = was;
}

// Copies the controls into m_settings, replacing what it held. A handler that compares against an
// old value, as OnBaseline does, must read that value before calling this.
void CDlgFontMake2::controlsToSettings()
{
    CFontSettings& s = m_settings;
    s.width = m_nWidth = m_spWidth->value();
    s.height = m_nHeight = m_spHeight->value();
    s.dbcsWidth = m_spDbcsWidth->value();
    s.dbcsWidthOn = m_chkDbcsWidth->isChecked() ? 1 : 0;
    s.autoSpareInfo = m_chkExt->isChecked() ? 1 : 0;
    s.baseline = m_spBaseline->value();
    s.baselineOn = m_chkBaseline->isChecked() ? 1 : 0;
    s.countryOn = 1;
    // An empty list reports row -1, which is stored as row 0.
    s.countryRow = std::max(0, m_cbCountry->currentIndex());
    s.codePageOn = m_chkCodePage->isChecked() ? 1 : 0;
    s.codePageRow = std::max(0, m_cbCodePage->currentIndex());
    s.dbcsOn = m_chkDbcs->isChecked() ? 1 : 0;
    s.dbcsRow = std::max(0, m_lbDbcs->currentRow());
    for (int i = 0; i < 5; ++i)
        s.dbcsChecks[static_cast<size_t>(i)] = i < m_lbDbcs->count() && m_lbDbcs->item(i)->checkState() == Qt::Checked;
    for (int f = 0; f < 2; ++f) {
        CFontFaceSettings& fs = faceSettings(f);
        const FontControls& c = m_font[f];
        // With no face selected, font 1 keeps the name it had, while font 3 ends up with an empty
        // name.
        fs.name = c.face->currentIndex() < 0 ? (f == 0 ? fs.name : QString()) : c.face->currentText();
        fs.size = c.size->value();
        fs.scaleX = c.xScale->value();
        fs.scaleY = c.yScale->value();
        fs.shiftX = c.xShift->value();
        fs.shiftY = c.yShift->value();
        fs.italic = c.italic->isChecked() ? 1 : 0;
        fs.bold = c.bold->isChecked() ? 1 : 0;
        fs.centered = c.centered->isChecked() ? 1 : 0;
        fs.bottomed = c.bottomed->isChecked() ? 1 : 0;
        fs.reverse = c.reverse->isChecked() ? 1 : 0;
    }
}

// Goes by the current row, not by the ticks: the current row sets the encoding previewed, and the
// ticks choose the encodings to build.
int CDlgFontMake2::dbcsEncoding() const
{
    const QListWidgetItem* item = m_lbDbcs->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : kEncodingGb2312;
}

// Without its own width a DBCS cell is two single-byte cells wide: a width of 12 gives 24, and the
// largest width of 128 gives 256.
int CDlgFontMake2::dbcsCellWidth() const
{
    return m_chkDbcsWidth->isChecked() ? m_spDbcsWidth->value() : 2 * m_spWidth->value();
}

// Passes one font's options from m_settings, not from the controls, to its maker, so m_settings
// has to be current first. The size is cast to 16 bits because its upper limit of 256 does not fit
// in 8.
void CDlgFontMake2::applyFont(int font)
{
    CFontMaker& m = maker(font);
    const CFontFaceSettings& fs = faceSettings(font);
    m.SetXScale(fs.scaleX);
    m.SetYScale(fs.scaleY);
    m.SetXShift(fs.shiftX);
    m.SetYShift(fs.shiftY);
    m.m_bCentre = fs.centered;
    m.SetReverse(fs.reverse != 0);
    m.m_bBottom = fs.bottomed;
    m.SetFace(fs.name, static_cast<uint16_t>(fs.size), 0, static_cast<uint8_t>(fs.italic), fs.bold != 0);
}

// Brings both makers fully in line with the controls. InitDialog uses it to set them up and
// OnGenerate to make sure that the build starts from what the dialog shows.
void CDlgFontMake2::applyOptions()
{
    controlsToSettings();
    // An empty combo box has no data to read, so the first country and code page 437 stand in.
    const int country = m_cbCountry->currentIndex() < 0 ? kFirstCountry : m_cbCountry->currentData().toInt();
    const int codePage = m_cbCodePage->currentIndex() < 0 ? 437 : m_cbCodePage->currentData().toInt();
    m_job.m_singleByteMaker.LoadCodePageTables(country, codePage);
    m_nDbcsEncoding = dbcsEncoding();
    m_job.m_dbcsMaker.SetEncoding(m_nDbcsEncoding);
    applyFont(0);
    applyFont(1);
}

// Centres each preview cell in its group box and hands the cell to the maker. It depends on the
// current size of the boxes, so it runs again on show and on resize. A group 200 wide starting at
// x 0 with a cell 12 wide puts the cell at x 94.
void CDlgFontMake2::layoutPreviews()
{
    const int w = m_spWidth->value(), h = m_spHeight->value(), dw = dbcsCellWidth();
    for (QGroupBox* g : {m_grpPreview1, m_grpPreview3})
        g->setMinimumSize(std::max(160, std::max(w, dw) + 24), std::max(150, h + 36));
    const QRect g1 = m_grpPreview1->contentsRect();
    m_wndPreview1->SetCellRect(m_job.m_singleByteMaker,
                               QRect(g1.left() + g1.width() / 2 - w / 2, g1.top() + g1.height() / 2 - h / 2, w, h));
    const QRect g3 = m_grpPreview3->contentsRect();
    m_wndPreview3->SetCellRect(m_job.m_dbcsMaker,
                               QRect(g3.left() + g3.width() / 2 - dw / 2, g3.top() + g3.height() / 2 - h / 2, dw, h));
    const QString size = text(kTextSizeColon) + QStringLiteral(" %1 x %2");
    m_wndSize1->setText(size.arg(w).arg(h));
    m_wndSize3->setText(size.arg(dw).arg(h));
}

// Lists 00 to 7F, or 00 to FF when a code-page file is wanted too.
void CDlgFontMake2::fillSingleCodes()
{
    const QSignalBlocker b(m_lbSingle);
    m_lbSingle->clear();
    const bool upper = m_chkCodePage->isChecked();
    for (int code = 0; code <= (upper ? 0xFF : 0x7F); ++code) {
        auto* item = new QListWidgetItem(QString::asprintf("%02X", code), m_lbSingle);
        item->setData(Qt::UserRole, code);
    }
    // Row and code are the same number because the list starts at 0 and has no gaps. The selection
    // is 80, the first code beyond ASCII, when the upper half is listed, and otherwise 41, the
    // letter A.
    m_lbSingle->setCurrentRow(upper ? 0x80 : 0x41);
    m_lbSingle->scrollToItem(m_lbSingle->currentItem(), QAbstractItemView::PositionAtCenter);
}

// Fills the lead-byte and trail-byte lists with the ranges of the current encoding. Several
// encodings have gaps: the GBK trail bytes leave out 7F, and the Shift-JIS lead bytes skip A0 to
// DF.
void CDlgFontMake2::fillDbcsCodes()
{
    // Without the blockers, changing the first list would draw a preview from a new lead byte and
    // a trail byte left over from the previous encoding.
    const QSignalBlocker b1(m_lbFirstByte), b2(m_lbSecondByte);
    const auto fill = FillByteList;
    switch (dbcsEncoding()) {
    case kEncodingGbk:
        fill(m_lbFirstByte, {{0x81, 0xF7}}, 0xAE);
        fill(m_lbSecondByte, {{0x40, 0x7E}, {0x80, 0xFE}}, 0x41);
        break;
    case kEncodingBig5:
        fill(m_lbFirstByte, {{0xA1, 0xF9}}, 0xCE);
        fill(m_lbSecondByte, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0x41);
        break;
    case kEncodingShiftJis:
        fill(m_lbFirstByte, {{0x81, 0x9F}, {0xE0, 0xFC}}, 0x83);
        fill(m_lbSecondByte, {{0x40, 0x7E}, {0x80, 0xFC}}, 0x40);
        break;
    case kEncodingKorean:
        fill(m_lbFirstByte, {{0xA1, 0xFE}}, 0xB1);
        fill(m_lbSecondByte, {{0xA1, 0xFE}}, 0xB1);
        break;
    default:
        fill(m_lbFirstByte, {{0xA1, 0xF7}}, 0xCE);
        fill(m_lbSecondByte, {{0xA1, 0xFE}}, 0xA2);
        break;
    }
}

// Draws the selected character of each font and shows how the font was fitted to its cell. It does
// nothing during a run, because the worker is then using the same makers.
void CDlgFontMake2::RefreshPreviews()
{
    if (!m_bInitialised || IsRunning())
        return;
    // With the baseline option off, -1 is passed as the mark, a value the baseline control, which
    // starts at 0, cannot give.
    const int mark = m_chkBaseline->isChecked() ? m_spBaseline->value() : -1;
    const auto byteOf = [](const QListWidget* list) {
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : 0;
    };
    // The country and code-page files are one font, fitted to the cell
    // over the characters of both, as the run fits them.
    m_job.m_singleByteMaker.SetFontCharacters(CFontMaker::SingleByteFontCharacters(m_chkCodePage->isChecked()));
    m_wndPreview1->Show(m_job.m_singleByteMaker, static_cast<unsigned>(byteOf(m_lbSingle)), mark);
    // The lead byte goes into the upper half of the code: CE and A2 give CEA2. A list without a
    // selection counts as 0.
    m_wndPreview3->Show(m_job.m_dbcsMaker,
                        static_cast<unsigned>(byteOf(m_lbFirstByte) << 8 | byteOf(m_lbSecondByte)), mark);
    const auto note = [](QLabel* label, const CFontMaker& m) {
        const QString text = CellFitLines(m.LastFit(), AskedFace(m), m.CellWidth(), m.CellHeight()).join(u'\n');
        label->setText(text);
        label->setVisible(!text.isEmpty());
    };
    // The notes read LastFit(), so they have to come after the two Show calls.
    note(m_wndFitNote1, m_job.m_singleByteMaker);
    note(m_wndFitNote3, m_job.m_dbcsMaker);
}

// Moves one font vertically so that its ascent ends on the common baseline: with a baseline of 20
// and an ascent of 17 the shift is 3. The ascent comes from the maker, so a new face or size must
// be set there first. Does nothing while the baseline option is off.
void CDlgFontMake2::alignToBaseline(int font)
{
    if (!m_chkBaseline->isChecked())
        return;
    CFontMaker& m = maker(font);
    const int shift = m_spBaseline->value() - m.GetAscent();
    // Blocked so that setValue does not call OnShift; the setting and the maker are updated
    // directly below.
    const QSignalBlocker b(m_font[font].yShift);
    m_font[font].yShift->setValue(shift);
    faceSettings(font).shiftY = shift;
    m.SetYShift(shift);
}

// Handles the cell width, cell height and DBCS width alike. The layout step gives the makers their
// new cell, so it has to come before the redraw.
void CDlgFontMake2::OnCellSize()
{
    if (m_bUpdating || IsRunning())
        return;
    controlsToSettings();
    layoutPreviews();
    RefreshPreviews();
}

// Proposes a baseline from the fonts' own ascents, the larger one when DBCS is on, and lines the
// fonts up on it. Ascents of 18 and 20 give a baseline of 20 and shifts of 2 and 0. Switching the
// option off leaves the shifts as they are and only makes them editable again.
void CDlgFontMake2::OnBaselineOption()
{
    if (m_bUpdating || IsRunning())
        return;
    const bool on = m_chkBaseline->isChecked();
    int baseline = m_job.m_singleByteMaker.GetAscent();
    if (m_chkDbcs->isChecked())
        baseline = std::max(baseline, m_job.m_dbcsMaker.GetAscent());
    {
        // If this change were signalled, OnBaseline would move both fonts by the difference before
        // alignToBaseline sets their shifts.
        const QSignalBlocker b(m_spBaseline);
        m_spBaseline->setValue(std::clamp(baseline, 0, 128));
    }
    if (on) {
        alignToBaseline(0);
        if (m_chkDbcs->isChecked())
            alignToBaseline(1);
    }
    m_spBaseline->setEnabled(on);
    m_font[0].yShift->setEnabled(!on && !m_font[0].bottomed->isChecked());
    if (m_chkDbcs->isChecked())
        m_font[1].yShift->setEnabled(!on && !m_font[1].bottomed->isChecked());
    controlsToSettings();
    RefreshPreviews();
}

// Moves both fonts by as much as the baseline moved, so their positions relative to each other
// stay the same. Going from 20 to 23 turns shifts of 2 and 0 into 5 and 3.
void CDlgFontMake2::OnBaseline()
{
    if (m_bUpdating || IsRunning())
        return;
    int value = m_spBaseline->value();
    if (value > 128 || value < 0) {
        value = 128;
        const QSignalBlocker b(m_spBaseline);
        m_spBaseline->setValue(value);
    }
    // m_settings still holds the previous baseline here, which is why controlsToSettings is called
    // only at the end.
    const int diff = value - m_settings.baseline;
    for (int f = 0; f < 2; ++f) {
        const int shift = m_font[f].yShift->value() + diff;
        const QSignalBlocker b(m_font[f].yShift);
        m_font[f].yShift->setValue(shift);
        maker(f).SetYShift(shift);
    }
    controlsToSettings();
    RefreshPreviews();
}

// The number of codes listed depends on this option, so the list is refilled before OnTables loads
// the tables and redraws.
void CDlgFontMake2::OnCodePageOption()
{
    if (m_bUpdating || IsRunning())
        return;
    m_cbCodePage->setEnabled(m_chkCodePage->isChecked());
    fillSingleCodes();
    OnTables();
}

// Clears the ticks whichever way the option goes, so switching DBCS on starts with no encoding
// chosen.
void CDlgFontMake2::OnDbcsOption()
{
    if (m_bUpdating || IsRunning())
        return;
    const bool on = m_chkDbcs->isChecked();
    for (int i = 0; i < m_lbDbcs->count(); ++i)
        m_lbDbcs->item(i)->setCheckState(Qt::Unchecked);
    // The controls must be stored first, since settingsToControls would otherwise put the old DBCS
    // state back. The second call is there for its enabling and disabling of the font 3 controls.
    controlsToSettings();
    settingsToControls();
    m_btnGenerate->setEnabled(m_chkCountry->isChecked() || on);
    RefreshPreviews();
}

// Changes the encoding being previewed. The byte lists are refilled before the redraw, so the
// character shown lies within the new encoding's ranges.
void CDlgFontMake2::OnDbcsRow()
{
    if (m_bUpdating || IsRunning())
        return;
    m_nDbcsEncoding = dbcsEncoding();
    fillDbcsCodes();
    m_job.m_dbcsMaker.SetEncoding(m_nDbcsEncoding);
    controlsToSettings();
    RefreshPreviews();
}

void CDlgFontMake2::OnTables()
{
    if (m_bUpdating || IsRunning())
        return;
    const int country = m_cbCountry->currentIndex() < 0 ? kFirstCountry : m_cbCountry->currentData().toInt();
    const int codePage =
        m_chkCodePage->isChecked() && m_cbCodePage->currentIndex() >= 0 ? m_cbCodePage->currentData().toInt() : 0;
    m_job.m_singleByteMaker.LoadCodePageTables(country, codePage);
    controlsToSettings();
    RefreshPreviews();
}

// Also finishes a size change, which reaches it through OnSize. The maker gets the new face before
// alignToBaseline asks for its ascent, and the settings are stored a second time because the
// alignment may have changed the Y shift.
void CDlgFontMake2::OnFace(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    controlsToSettings();
    const CFontFaceSettings& fs = faceSettings(font);
    maker(font).SetFace(fs.name, static_cast<uint16_t>(fs.size), 0, static_cast<uint8_t>(fs.italic), fs.bold != 0);
    // The note tells of a substitute chosen when the dialog opened, which no longer applies once
    // the user has changed the font.
    m_font[font].faceNote->setVisible(false);
    alignToBaseline(font);
    if (font == 0)
        alignToBaseline(1);
    controlsToSettings();
    RefreshPreviews();
}

void CDlgFontMake2::OnSize(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    QSpinBox* s = m_font[font].size;
    const int size = s->value() > 255 ? 256 : s->value() <= 4 ? 4 : s->value();
    if (size != s->value()) {
        const QSignalBlocker b(s);
        s->setValue(size);
    }
    OnFace(font);
}

// Applies italic and bold. The Y offset is read back from the maker only after the redraw, so the
// control and the settings end up with the value the maker then holds.
void CDlgFontMake2::OnStyle(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    controlsToSettings();
    const CFontFaceSettings& fs = faceSettings(font);
    maker(font).SetFace(fs.name, static_cast<uint16_t>(fs.size), 0, static_cast<uint8_t>(fs.italic), fs.bold != 0);
    RefreshPreviews();
    const QSignalBlocker b(m_font[font].yShift);
    m_font[font].yShift->setValue(maker(font).m_nYOffset);
    controlsToSettings();
}

// The controls accept -64 to 64, but a user's entry is brought back to -10 to 10 here: 15 becomes
// 10. The blocker stops the correction from calling this handler again.
void CDlgFontMake2::OnScale(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    for (QSpinBox* s : {m_font[font].xScale, m_font[font].yScale}) {
        if (std::abs(s->value()) > 10) {
            const QSignalBlocker b(s);
            s->setValue(std::clamp(s->value(), -10, 10));
        }
    }
    maker(font).SetXScale(m_font[font].xScale->value());
    maker(font).SetYScale(m_font[font].yScale->value());
    RefreshPreviews();
    const QSignalBlocker b(m_font[font].yShift);
    m_font[font].yShift->setValue(maker(font).m_nYOffset);
    controlsToSettings();
}

// Either shift control leads here, and both values are applied each time. A value beyond 64 in
// either direction is not passed to the maker, which keeps its previous shift.
void CDlgFontMake2::OnShift(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    const int x = m_font[font].xShift->value(), y = m_font[font].yShift->value();
    CFontMaker& m = maker(font);
    if (std::abs(x) <= 64)
        m.SetXShift(x);
    if (std::abs(y) <= 64) {
        // For a bottom-aligned font the adjustment is stored relative to the bottom offset: with
        // an offset of 5 and a shift of 7 it is 2.
        if (m_font[font].bottomed->isChecked())
            m.m_nBaselineAdjust = y - m.m_nBottomOffset;
        m.SetYShift(y);
    }
    controlsToSettings();
    RefreshPreviews();
}

void CDlgFontMake2::OnReverse(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    maker(font).SetReverse(m_font[font].reverse->isChecked());
    controlsToSettings();
    RefreshPreviews();
}

// When centring is switched off, the maker gets the shift shown in the control. After the redraw
// the control takes the maker's offset, so it shows where the character really sits, and it can be
// edited only with centring off.
void CDlgFontMake2::OnCentered(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    const bool on = m_font[font].centered->isChecked();
    CFontMaker& m = maker(font);
    m.m_bCentre = on ? 1 : 0;
    if (!on)
        m.SetXShift(m_font[font].xShift->value());
    RefreshPreviews();
    const QSignalBlocker b(m_font[font].xShift);
    m_font[font].xShift->setValue(m.m_nXOffset);
    m_font[font].xShift->setEnabled(!on);
    controlsToSettings();
}

// Switching bottom alignment off also drops the adjustment that OnShift recorded for it. The Y
// shift becomes editable again only if no common baseline is in force.
void CDlgFontMake2::OnBottomed(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    const bool on = m_font[font].bottomed->isChecked();
    CFontMaker& m = maker(font);
    m.m_bBottom = on ? 1 : 0;
    if (!on)
        m.m_nBaselineAdjust = 0;
    RefreshPreviews();
    const QSignalBlocker b(m_font[font].yShift);
    m_font[font].yShift->setValue(m.m_nYOffset);
    m_font[font].yShift->setEnabled(!on && !m_chkBaseline->isChecked());
    controlsToSettings();
}

// Resets one font to plain settings but keeps its face. The maker's offsets and flags are cleared
// directly as well, since the bottom offset and baseline adjustment are not among the values
// applyFont passes on.
void CDlgFontMake2::OnDefault(int font)
{
    if (m_bUpdating || IsRunning())
        return;
    CFontFaceSettings& fs = faceSettings(font);
    const QString face = fs.name;
    fs = CFontFaceSettings();
    fs.name = face;
    fs.size = kDefaultSize;
    CFontMaker& m = maker(font);
    m.m_nXOffset = m.m_nYOffset = m.m_nBottomOffset = m.m_nBaselineAdjust = 0;
    m.m_bCentre = m.m_bBottom = 0;
    {
        const bool was = m_bUpdating;
        // The controls change one by one, and without this flag each step would run a handler that
        // stores a half-reset font.
        m_bUpdating = true;
        FontControls& c = m_font[font];
        c.size->setValue(fs.size);
        for (QSpinBox* s : {c.xScale, c.yScale, c.xShift, c.yShift})
            s->setValue(0);
        for (QCheckBox* b : {c.italic, c.bold, c.centered, c.bottomed, c.reverse})
            b->setChecked(false);
        c.xShift->setEnabled(true);
        c.yShift->setEnabled(true);
        m_bUpdating = was;
    }
    applyFont(font);
    RefreshPreviews();
}

// Locks the dialog for a run or opens it again. Opening goes through settingsToControls, because
// which controls may be enabled depends on the options; enabling all of them would free shifts
// that centring or a baseline controls. The progress bar, hidden by InitDialog, stays visible from
// the first run on.
void CDlgFontMake2::EnableControls(bool enable)
{
    m_wndProgress->setVisible(true);
    if (enable) {
        settingsToControls();
        m_btnCancel->setEnabled(true);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_spWidth, m_spHeight, m_cbCountry, m_cbCodePage, m_lbDbcs,
                                                      m_chkCountry, m_chkCodePage, m_chkDbcs, m_lbSingle,
                                                      m_lbFirstByte, m_lbSecondByte, m_btnGenerate})
        w->setEnabled(false);
    for (FontControls& c : m_font)
        for (QWidget* w : std::initializer_list<QWidget*>{c.face, c.size, c.xScale, c.yScale, c.xShift, c.yShift,
                                                          c.italic, c.bold, c.centered, c.bottomed, c.reverse,
                                                          c.reset})
            w->setEnabled(false);
    // Cancel stays: it stops the run.
    m_btnCancel->setEnabled(true);
}

// Prepares the job on this thread, starts the worker and leaves the rest to the timer. A missing
// folder is reported before anything is locked, and a failed start unlocks the controls again.
void CDlgFontMake2::OnGenerate()
{
    if (IsRunning() || m_bPolling)
        return;
    // Every option into the makers and the job, here on the user-interface
    // thread; the worker reads only the job and this snapshot.
    applyOptions();
    const CFontSettings snapshot = m_settings;
    const bool dbcs = snapshot.dbcsOn != 0;
    m_job.m_strFolder = folder();
    m_job.m_bCountry = 1;
    m_job.m_bCodePage = snapshot.codePageOn;
    m_job.m_bDbcs = snapshot.dbcsOn;
    m_job.m_nFontId = m_nFontId;
    m_job.m_nWidth = snapshot.width;
    m_job.m_nHeight = snapshot.height;
    m_job.m_bExt = snapshot.autoSpareInfo;
    // Maps each position in dbcsChecks to its flag in the job, in the order of kDbcsRows.
    int CFontBuildJob::*const rows[5] = {&CFontBuildJob::m_bGb2312, &CFontBuildJob::m_bGbk, &CFontBuildJob::m_bBig5,
                                         &CFontBuildJob::m_bKorean, &CFontBuildJob::m_bShiftJis};
    bool anyRow = false;
    for (size_t i = 0; i < 5; ++i) {
        // With DBCS off each flag is cleared, even if the settings still hold ticks.
        m_job.*rows[i] = dbcs && snapshot.dbcsChecks[i] ? 1 : 0;
        anyRow = anyRow || m_job.*rows[i];
    }
    // Has to follow the flags above, because the job works out its expected progress from what it
    // has been told to build.
    m_nTotal = m_job.ExpectedProgress();
    // DBCS switched on with no encoding ticked still counts as a half-width font only.
    m_nFontKind = anyRow ? kFontKindUserBoth : kFontKindUserHalf;
    if (m_job.m_strFolder.isEmpty()) {
        fw::MessageBox(this, text(kTextFailed), windowTitle(), MB_OK | MB_ICONERROR);
        return;
    }
    // A range of 0 to 0 would make Qt show a busy indicator instead of progress, so the maximum is
    // at least 1.
    m_wndProgress->setRange(0, std::max(1, m_nTotal));
    m_wndProgress->setValue(0);
    EnableControls(false);
    // Set before the start so that Cancel, Escape and the close button already treat the dialog as
    // busy.
    m_bPolling = true;
    if (!m_job.Start(snapshot)) {
        m_bPolling = false;
        EnableControls(true);
        return;
    }
    m_timer->start();
}

// Moves the progress bar along and notices the end of the run, so finish is called on the
// user-interface thread and not by the worker.
void CDlgFontMake2::onTimer()
{
    if (!m_bPolling) {
        m_timer->stop();
        return;
    }
    // QProgressBar ignores a value above its maximum, so a count that overshoots is cut to the
    // maximum instead of leaving the bar where it was.
    m_wndProgress->setValue(std::min(m_job.GetProgress(), m_wndProgress->maximum()));
    if (m_job.IsRunning())
        return;
    m_timer->stop();
    finish();
}

// Handles success, failure and a stopped run. Only success closes the dialog and records the
// result name; otherwise the font kind goes back to 0 and the dialog stays open for another try.
void CDlgFontMake2::finish()
{
    m_job.Wait();
    // Cleared before any message box opens, since that box handles events of its own and the
    // dialog should no longer count as busy.
    m_bPolling = false;
    if (m_job.Succeeded()) {
        m_wndProgress->setValue(m_wndProgress->maximum());
        m_strResultName = m_job.m_strResultName;
        if (theApp.m_projectManager.m_bLoaded)
            theApp.m_projectManager.SetModified();
        fw::MessageBox(this, text(kTextSucceeded), windowTitle(), MB_OK);
        accept();
        return;
    }
    m_nFontKind = 0;
    EnableControls(true);
    m_wndProgress->setValue(0);
    // A run the user stopped ends without a message, because the failure is no news to them.
    if (!m_job.StopRequested())
        fw::MessageBox(this, text(kTextFailed), windowTitle(), MB_OK | MB_ICONERROR);
    RefreshPreviews();
}

// Waits for the end of a run while still handling events. The timer has to fire on this thread for
// finish to run and clear m_bPolling, so a loop that only slept would not end.
void CDlgFontMake2::WaitForResult()
{
    while (m_job.IsRunning() || m_bPolling) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// During a run this only asks the worker to stop; the dialog stays open and finish tidies up once
// the worker has ended. Pressing it again after that closes the dialog.
void CDlgFontMake2::OnCancel()
{
    if (m_bPolling) {
        m_job.RequestStop();
        return;
    }
    reject();
}

// Joins the notes of both fonts, one per line, and gives a note they share only once.
QString CDlgFontMake2::FallbackNote() const
{
    QStringList notes;
    for (const QString& n : m_strFallback)
        if (!n.isEmpty() && !notes.contains(n))
            notes << n;
    return notes.join(u'\n');
}

// Covers a dialog shown without DoModal. The previews are placed again here because the group
// boxes may have had another size when InitDialog placed them.
void CDlgFontMake2::showEvent(QShowEvent* event)
{
    InitDialog();
    QDialog::showEvent(event);
    layoutPreviews();
}

// Resize events can arrive before InitDialog has set up the cells and makers, so those are passed
// over.
void CDlgFontMake2::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_bInitialised)
        layoutPreviews();
}

// Closing the window is refused during a run and does not stop it; Cancel does that.
void CDlgFontMake2::closeEvent(QCloseEvent* event)
{
    if (m_bPolling) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape closes the dialog only when no run is going on. The event is not passed on in either
// case, because QDialog would reject the dialog on Escape by itself.
void CDlgFontMake2::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!m_bPolling)
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
