/*
 * Edits working copies of a few editor state fields and writes them back to the application's live
 * record. The constructor copies the record into members and derives a slider step per channel,
 * exchangeToControls shows the members, and exchangeFromControls is the way back. Slider moves and
 * the Default button touch members and controls only, so their result is lost unless Close runs.
 * Step and gamma are held side by side because a stored gamma need not lie on the slider's scale.
 */
#include "dialogs/CEditorSetting.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/DialogHook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The names count up from 74, so kTextClose is 85, and a name put in between shifts every later
// text. kTextDefault sits outside the run and needs its own number.
enum : int {
    kTextCaption = 74, kTextGammaGroup, kTextRed, kTextGreen, kTextBlue, kTextOptionsGroup, kTextOutputImage,
    kTextOpenOutputFolder, kTextCompileBeforeDownload, kTextSaveBeforeCompile, kTextCompileOrphans, kTextClose,
    kTextDefault = 48,
};

// The eleven gammas, each the float nearest to its decimal.
constexpr float kGammas[CEditorSetting::kGammaSteps] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                                        1.1f, 1.2f, 1.3f, 1.4f, 1.5f};
// Index of 1.0f in kGammas; it must move with that entry if the table changes.
constexpr int kMiddleStep = 5;

// Returns a reference, so an assignment through it changes the live record at once.
EditorStateData& settings() { return theApp.m_editorState; }

// A gamma as its value text shows it: general notation, six significant
// digits.
QString gammaText(float value) { return QString::number(static_cast<double>(value), 'g', 6); }

} // namespace

// Testing both ends keeps the index inside the table: -1 and 12 both give 1.5.
float CEditorSetting::GammaStepToValue(int step) { return step >= 0 && step <= 9 ? kGammas[step] : kGammas[10]; }

// 0.7f gives step 2. 0.75f matches no entry and gives 5, so the slider stands in the middle
// although the channel keeps its 0.75.
int CEditorSetting::GammaValueToStep(float value)
{
    for (int step = 0; step < kGammaSteps; ++step)
        if (std::memcmp(&kGammas[step], &value, sizeof value) == 0)
            return step;
    return kMiddleStep;
}

CEditorSetting::CEditorSetting(QWidget* parent)
    : QDialog(parent),
      m_wndGammaGroup(new QGroupBox(this)),
      m_wndOptionsGroup(new QGroupBox(this)),
      m_chkOutputImage(new QCheckBox(this)),
      m_chkOpenOutputFolder(new QCheckBox(this)),
      m_chkCompileBeforeDownload(new QCheckBox(this)),
      m_chkSaveBeforeCompile(new QCheckBox(this)),
      m_chkCompileOrphans(new QCheckBox(this)),
      m_wndDefault(new QPushButton(this)),
      m_wndClose(new QPushButton(this))
{
    setObjectName(QStringLiteral("EditorSetting356"));
    auto* gamma = new QGridLayout(m_wndGammaGroup);
    for (int c = 0; c < 3; ++c) {
        QSlider*& slider = m_sliders[static_cast<size_t>(c)];
        slider = new QSlider(Qt::Horizontal, m_wndGammaGroup);
        slider->setRange(0, kGammaSteps - 1);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setMinimumWidth(180);
        QLabel*& value = m_values[static_cast<size_t>(c)];
        value = new QLabel(m_wndGammaGroup);
        value->setAlignment(Qt::AlignCenter);
        // Room for eight characters keeps the column steady while the text changes between, say,
        // "1" and "1.1".
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0.000000")));
        QLabel*& label = m_labels[static_cast<size_t>(c)];
        label = new QLabel(m_wndGammaGroup);
        label->setBuddy(slider);
        gamma->addWidget(label, c, 0);
        gamma->addWidget(slider, c, 1);
        gamma->addWidget(value, c, 2);
        // The slider itself is the argument, because OnHScroll finds the channel by comparing
        // pointers.
        connect(slider, &QSlider::valueChanged, this, [this, slider] { OnHScroll(slider); });
    }
    // Row 3 lies below the three channel rows, in the column of the value texts.
    gamma->addWidget(m_wndDefault, 3, 2);
    auto* options = new QVBoxLayout(m_wndOptionsGroup);
    for (QCheckBox* box : {m_chkOutputImage, m_chkOpenOutputFolder, m_chkCompileBeforeDownload,
                           m_chkSaveBeforeCompile, m_chkCompileOrphans})
        options->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_wndClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndGammaGroup);
    layout->addWidget(m_wndOptionsGroup);
    layout->addLayout(buttons);

    connect(m_wndDefault, &QPushButton::clicked, this, [this] { OnBnClickedDefault(); });
    connect(m_wndClose, &QPushButton::clicked, this, [this] { OnBnClickedClose(); });
    // These two boxes use clicked, which setChecked does not emit, so filling the controls never
    // writes to the record.
    connect(m_chkSaveBeforeCompile, &QCheckBox::clicked, this, [this] { OnBnClickedSaveBeforeCompile(); });
    connect(m_chkCompileOrphans, &QCheckBox::clicked, this, [this] { OnBnClickedCompileOrphans(); });
    m_wndClose->setDefault(true);

    const EditorStateData& s = settings();
    // The gammas are taken as stored, not snapped to the nearest step, so opening the dialog does
    // not alter an unusual value.
    m_fGamma = {s.m_fGammaRed, s.m_fGammaGreen, s.m_fGammaBlue};
    for (size_t c = 0; c < 3; ++c)
        m_nStep[c] = GammaValueToStep(m_fGamma[c]);
    m_bOutputImageFile = s.m_bOutputImageFile;
    m_bOpenOutputFolder = s.m_bOpenOutputFolder;
    m_bCompileBeforeDownload = s.m_bCompileBeforeDownload;
    m_bSaveBeforeCompile = s.m_bSaveBeforeCompile;
    m_bCompileOrphanBackgrounds = s.m_bCompileOrphanBackgrounds;
    // Runs after every member is loaded, since it overwrites all the controls from them.
    exchangeToControls();
    RelabelControls();
}

void CEditorSetting::RelabelControls()
{
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Dialog(kTextCaption));
    m_wndGammaGroup->setTitle(t.Dialog(kTextGammaGroup));
    const int channels[] = {kTextRed, kTextGreen, kTextBlue};
    for (size_t c = 0; c < 3; ++c)
        m_labels[c]->setText(t.Dialog(channels[c]) + QLatin1Char(':'));
    m_wndOptionsGroup->setTitle(t.Dialog(kTextOptionsGroup));
    m_wndDefault->setText(t.Dialog(kTextDefault));
    m_chkOutputImage->setText(t.Dialog(kTextOutputImage));
    m_chkOpenOutputFolder->setText(t.Dialog(kTextOpenOutputFolder));
    m_chkCompileBeforeDownload->setText(t.Dialog(kTextCompileBeforeDownload));
    m_chkSaveBeforeCompile->setText(t.Dialog(kTextSaveBeforeCompile));
    m_wndClose->setText(t.Dialog(kTextClose));
    m_chkCompileOrphans->setText(t.Dialog(kTextCompileOrphans));
}

// Pushes every member to its control. A box that was clicked but not yet read back loses its click
// here, so OnBnClickedDefault reads the controls first.
void CEditorSetting::exchangeToControls()
{
    for (size_t c = 0; c < 3; ++c) {
        // Without the blocker setValue would call OnHScroll, which replaces the gamma by that of
        // the step: a stored 0.75 at step 5 would turn into 1.0 while the dialog opens.
        const QSignalBlocker block(m_sliders[c]);
        m_sliders[c]->setValue(m_nStep[c]);
        m_values[c]->setText(gammaText(m_fGamma[c]));
    }
    m_chkOutputImage->setChecked(m_bOutputImageFile != 0);
    m_chkOpenOutputFolder->setChecked(m_bOpenOutputFolder != 0);
    m_chkCompileBeforeDownload->setChecked(m_bCompileBeforeDownload != 0);
    m_chkSaveBeforeCompile->setChecked(m_bSaveBeforeCompile != 0);
    m_chkCompileOrphans->setChecked(m_bCompileOrphanBackgrounds != 0);
}

// Reads texts and boxes back into the members. The steps are not read, because OnHScroll and
// Default already keep them current.
void CEditorSetting::exchangeFromControls()
{
    // The gammas come back from their texts, which hold exactly the
    // formatted values.
    for (size_t c = 0; c < 3; ++c) {
        // A text that is no number leaves the channel's gamma as it was.
        bool ok = false;
        const float value = m_values[c]->text().toFloat(&ok);
        if (ok)
            m_fGamma[c] = value;
    }
    m_bOutputImageFile = m_chkOutputImage->isChecked() ? 1 : 0;
    m_bOpenOutputFolder = m_chkOpenOutputFolder->isChecked() ? 1 : 0;
    m_bCompileBeforeDownload = m_chkCompileBeforeDownload->isChecked() ? 1 : 0;
    m_bSaveBeforeCompile = m_chkSaveBeforeCompile->isChecked() ? 1 : 0;
    m_bCompileOrphanBackgrounds = m_chkCompileOrphans->isChecked() ? 1 : 0;
}

// Updates step and gamma of the one channel whose slider moved, then refreshes its text through
// exchangeToControls. Position 7, for example, gives 1.2.
void CEditorSetting::OnHScroll(QSlider* slider)
{
    for (size_t c = 0; c < 3; ++c) {
        if (m_sliders[c] != slider)
            continue;
        m_nStep[c] = slider->value();
        m_fGamma[c] = GammaStepToValue(m_nStep[c]);
    }
    exchangeToControls();
}

void CEditorSetting::OnBnClickedDefault()
{
    exchangeFromControls();
    // Step and gamma are set together, as nothing derives one from the other here; index 5 of the
    // table is the 1.0 assigned below.
    m_nStep = {kMiddleStep, kMiddleStep, kMiddleStep};
    m_fGamma = {1.0f, 1.0f, 1.0f};
    exchangeToControls();
}

void CEditorSetting::OnBnClickedSaveBeforeCompile()
{
    exchangeFromControls();
    settings().m_bSaveBeforeCompile = m_bSaveBeforeCompile;
    // Any click on this box drops the remembered choice, whether it was ticked or cleared.
    settings().m_bRememberSaveChoice = 0;
}

void CEditorSetting::OnBnClickedCompileOrphans()
{
    exchangeFromControls();
    settings().m_bCompileOrphanBackgrounds = m_bCompileOrphanBackgrounds;
}

// Takes the controls into the members first, then copies them to the record. The orphan background
// option is absent because its own click has already stored it.
void CEditorSetting::OnBnClickedClose()
{
    exchangeFromControls();
    EditorStateData& s = settings();
    s.m_fGammaRed = m_fGamma[0];
    s.m_fGammaGreen = m_fGamma[1];
    s.m_fGammaBlue = m_fGamma[2];
    s.m_bOutputImageFile = m_bOutputImageFile;
    s.m_bOpenOutputFolder = m_bOpenOutputFolder;
    s.m_bCompileBeforeDownload = m_bCompileBeforeDownload;
    s.m_bSaveBeforeCompile = m_bSaveBeforeCompile;
    if (!m_bSaveBeforeCompile)
        s.m_bRememberSaveChoice = 0;
    // A loaded project counts as modified after Close even if no value differs from before.
    CProjectManager& p = theApp.m_projectManager;
    if (p.m_bLoaded)
        p.m_bModified = 1;
    done(IDOK);
}
