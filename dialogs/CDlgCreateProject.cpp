/*
 * Collects the name, folder, screen size and device model of a new project and clears the way for
 * its folder on disk. Choosing a screen size drives the rest of the form: it sets width, height
 * and rotation and refills the model list. Ok checks the input, deletes an existing folder of the
 * same name once the user agrees, remembers the location in the user's editor.ini and accepts.
 * Name and location travel between fields and controls through the two exchange methods, so a
 * handler must read the controls before it writes them back.
 */
#include "dialogs/CDlgCreateProject.h"

#include "app/core/CCorvaneApp.h"
#include "fw/files/FolderTree.h"
#include "fw/ui/DialogHook.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// One row of the size list. Sizes come in pairs, unrotated and then turned by 90 degrees with
// width and height swapped.
struct ScreenSize {
    const char* text;
    int width, height, rotation;
    int modelPosition; // the model selected after the entry is applied
};

// The row number is also the combo box index, so inserting or reordering rows means adjusting
// kDefaultScreenSize. modelPosition counts within the names that ModelNamesForScreen returns for
// the row, so it depends on the order of that list.
constexpr ScreenSize kScreenSizes[CDlgCreateProject::kScreenSizeCount] = {
    {"320 x 160 (Rotate 0°/ 180°)", 320, 160, 0, 0},     {"320 x 160 (Rotate 90°/ 270°)", 160, 320, 90, 0},
    {"320 x 240 (Rotate 0°/ 180°)", 320, 240, 0, 1},     {"320 x 240 (Rotate 90°/ 270°)", 240, 320, 90, 1},
    {"320 x 480 (Rotate 0°/ 180°)", 320, 480, 0, 0},     {"320 x 480 (Rotate 90°/ 270°)", 480, 320, 90, 0},
    {"376 x 960 (Rotate 0°/ 180°)", 376, 960, 0, 0},     {"376 x 960 (Rotate 90°/ 270°)", 960, 376, 90, 0},
    {"480 x 272 (Rotate 0°/ 180°)", 480, 272, 0, 2},     {"480 x 272 (Rotate 90°/ 270°)", 272, 480, 90, 2},
    {"480 x 480 (Rotate 0°/ 180°)", 480, 480, 0, 0},     {"480 x 480 (Rotate 90°/ 270°)", 480, 480, 90, 0},
    {"640 x 480 (Rotate 0°/ 180°)", 640, 480, 0, 0},     {"640 x 480 (Rotate 90°/ 270°)", 480, 640, 90, 0},
    {"800 x 480 (Rotate 0°/ 180°)", 800, 480, 0, 1},     {"800 x 480 (Rotate 90°/ 270°)", 480, 800, 90, 1},
    {"800 x 600 (Rotate 0°/ 180°)", 800, 600, 0, 0},     {"800 x 600 (Rotate 90°/ 270°)", 600, 800, 90, 0},
    {"1024 x 600 (Rotate 0°/ 180°)", 1024, 600, 0, 3},   {"1024 x 600 (Rotate 90°/ 270°)", 600, 1024, 90, 3},
    {"1024 x 768 (Rotate 0°/ 180°)", 1024, 768, 0, 2},   {"1024 x 768 (Rotate 90°/ 270°)", 768, 1024, 90, 2},
    {"1366 x 480 (Rotate 0°/ 180°)", 1366, 480, 0, 0},   {"1366 x 480 (Rotate 90°/ 270°)", 480, 1366, 90, 0},
};
// Row 14 is 800 x 480 unrotated, which selects the model at position 1.
constexpr int kDefaultScreenSize = 14;
constexpr int kMaxNameLength = 64;

// Despite its extension the file holds no sections or keys here, just one folder path in UTF-8
// ended by a zero byte.
QString editorIniPath() { return CCorvaneApp::GetUserFolder() + QStringLiteral("editor.ini"); }

// Runs when the user picks a model and again on Ok, so an accepted dialog leaves both settings at
// 0 even if no model was picked by hand.
void resetGuiSettings()
{
    theApp.m_projectManager.m_nGuiKeyboard = 0;
    theApp.m_projectManager.m_nGuiFont = 0;
}

} // namespace

CDlgCreateProject::CDlgCreateProject(QWidget* parent)
    : QDialog(parent),
      m_wndName(new QLineEdit(this)),
      m_wndLocation(new QLineEdit(this)),
      m_wndBrowse(new QPushButton(QStringLiteral("..."), this)),
      m_cbScreenSize(new QComboBox(this)),
      m_cbDeviceModel(new QComboBox(this)),
      m_wndWidth(new QLabel(QStringLiteral("0"), this)),
      m_wndHeight(new QLabel(QStringLiteral("0"), this)),
      m_wndOk(new QPushButton(this)),
      m_wndCancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("CreateProject311"));
    setWindowTitle(QStringLiteral("New project"));
    // The location can be changed only through the browse button; the box just shows it.
    m_wndLocation->setReadOnly(true);
    m_wndOk->setDefault(true);
    // relabelControls finds each label's text by the same index, so the positions used in the
    // grids below must match its table.
    for (int i = 0; i < 8; ++i)
        m_labels << new QLabel(this);

    auto* project = new QGroupBox(this);
    auto* projectGrid = new QGridLayout(project);
    projectGrid->addWidget(m_labels[2], 0, 0);
    projectGrid->addWidget(m_wndName, 0, 1, 1, 2);
    projectGrid->addWidget(m_labels[3], 1, 0);
    projectGrid->addWidget(m_wndLocation, 1, 1);
    projectGrid->addWidget(m_wndBrowse, 1, 2);
    auto* screen = new QGroupBox(this);
    auto* screenGrid = new QGridLayout(screen);
    screenGrid->addWidget(m_labels[4], 0, 0);
    screenGrid->addWidget(m_cbScreenSize, 0, 1, 1, 3);
    screenGrid->addWidget(m_labels[5], 1, 0);
    screenGrid->addWidget(m_cbDeviceModel, 1, 1, 1, 3);
    screenGrid->addWidget(m_labels[6], 2, 0);
    screenGrid->addWidget(m_wndWidth, 2, 1);
    screenGrid->addWidget(m_labels[7], 2, 2);
    screenGrid->addWidget(m_wndHeight, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_wndOk);
    buttons->addWidget(m_wndCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(project);
    layout->addWidget(screen);
    layout->addLayout(buttons);
    // The order matters: relabelControls titles the first group as the project and the second as
    // the screen.
    m_groups = {project, screen};

    connect(m_wndBrowse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });
    connect(m_wndOk, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(m_wndCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires for a choice by the user, not for setCurrentIndex, so the constructor calls
    // the handler itself for the default size.
    connect(m_cbScreenSize, &QComboBox::activated, this, [this](int index) { OnCbnSelendokScreenSize(index); });
    connect(m_cbDeviceModel, &QComboBox::activated, this, [] { resetGuiSettings(); });

    for (const ScreenSize& s : kScreenSizes)
        m_cbScreenSize->addItem(QStringLiteral("TFT Screen Size: ") + QString::fromUtf8(s.text));
    m_cbScreenSize->setCurrentIndex(kDefaultScreenSize);
    OnCbnSelendokScreenSize(kDefaultScreenSize);

    m_strLocation = ReadLastLocation();
    if (m_strLocation.isEmpty())
        m_strLocation = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // This also writes m_strProjectName into the name box, so the default name has to be set after
    // it.
    exchangeToControls();
    m_wndName->setText(QStringLiteral("DisplayPrj"));
    m_wndName->setFocus();
}

void CDlgCreateProject::relabelControls()
{
    const CMultilingual& texts = theApp.m_Multilingual;
    setWindowTitle(texts.Dialog(123));
    m_groups[0]->setTitle(texts.Dialog(115));
    m_groups[1]->setTitle(texts.Dialog(118));
    // Text numbers by label index. The loop starts at 2, so the two leading zeros only keep the
    // later entries aligned.
    const int labelTexts[] = {0, 0, 116, 117, 119, 120, 13, 14};
    for (int i = 2; i < m_labels.size(); ++i)
        m_labels[i]->setText(texts.Dialog(labelTexts[i]));
    m_wndOk->setText(texts.Dialog(7));
    m_wndCancel->setText(texts.Dialog(8));
}

void CDlgCreateProject::exchangeFromControls()
{
    m_strProjectName = m_wndName->text();
    m_strLocation = m_wndLocation->text();
}

void CDlgCreateProject::exchangeToControls()
{
    m_wndName->setText(m_strProjectName);
    m_wndLocation->setText(m_strLocation);
    relabelControls();
}

void CDlgCreateProject::OnCbnSelendokScreenSize(int index)
{
    // 360 matches no row and stays only when the index lies outside the table. In that case the
    // size labels go blank while m_nWidth and m_nHeight keep their earlier values.
    m_nRotation = 360;
    if (index < 0 || index >= kScreenSizeCount) {
        m_wndWidth->clear();
        m_wndHeight->clear();
        return;
    }
    const ScreenSize& s = kScreenSizes[index];
    m_nWidth = s.width;
    m_nHeight = s.height;
    m_nRotation = s.rotation;
    // The list must be refilled before a model is selected, since clearing it drops the selection.
    // Row 15, for example, lists the models for 480 x 800 at 90 degrees and then selects position
    // 1.
    FillDeviceModelList(s.width, s.height, s.rotation);
    m_cbDeviceModel->setCurrentIndex(s.modelPosition);
    m_wndWidth->setText(QStringLiteral("%1 Pixels").arg(m_nWidth));
    m_wndHeight->setText(QStringLiteral("%1 Pixels").arg(m_nHeight));
}

void CDlgCreateProject::FillDeviceModelList(int width, int height, int rotation)
{
    m_cbDeviceModel->clear();
    m_cbDeviceModel->addItems(theApp.m_devModels.ModelNamesForScreen(width, height, rotation));
}

void CDlgCreateProject::OnBnClickedBrowse()
{
    // Reading the controls first keeps a name typed so far, because exchangeToControls rewrites
    // both boxes.
    exchangeFromControls();
    const QString folder = fw::BrowseForFolder(this, QStringLiteral("Select"), m_strLocation);
    // An empty result keeps the previous location.
    if (!folder.isEmpty())
        m_strLocation = folder;
    exchangeToControls();
}

// The tests that only look at the input come first and the deletion of a folder last, so a refused
// name or location leaves the disk untouched. Each refusal returns with the dialog still open.
void CDlgCreateProject::OnBnClickedOk()
{
    exchangeFromControls();
    // The model is stored ahead of the checks, so it is already in the project manager's config
    // when a later check refuses.
    theApp.m_projectManager.m_config.m_strDeviceModel = m_cbDeviceModel->currentText();
    const CMultilingual& texts = theApp.m_Multilingual;
    if (m_strProjectName.isEmpty()) {
        fw::MessageBox(this, texts.Dialog(168));
        return;
    }
    if (m_strLocation.isEmpty()) {
        fw::MessageBox(this, texts.Dialog(169));
        return;
    }
    resetGuiSettings();
    // A name of 70 characters keeps its first 64. The cut comes before the length check and the
    // folder path, so both work with the final name.
    m_strProjectName = m_strProjectName.left(kMaxNameLength);
    // Trailing slashes go, so "/work//" becomes "/work", but a lone "/" stays because it is the
    // root.
    while (m_strLocation.size() > 1 && m_strLocation.endsWith(u'/'))
        m_strLocation.chop(1);
    // Every name the editor makes from the project's there must fit the
    // file system's limit: the dialog stays open and says the longest
    // that fits.
    if (const QString tooLong = CProjectManager::ProjectNameTooLongText(m_strLocation, m_strProjectName);
        !tooLong.isEmpty()) {
        fw::MessageBox(this, tooLong, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    const QString folder = m_strLocation + QLatin1Char('/') + m_strProjectName;
    if (QFileInfo(folder).isDir()) {
        // Any answer but Yes returns without touching the existing folder.
        if (fw::MessageBox(nullptr, texts.Dialog(121), texts.Dialog(122), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        // A folder that stays would become the new project's saved folder,
        // whose files the first save replaces or deletes: the dialog stays
        // open and says what is in the way.
        const fw::FolderResult removed = fw::DeleteFolder(folder, m_strLocation);
        if (!removed.ok) {
            // A refusal text from DeleteFolder is shown as it is. Otherwise the message names the
            // first path that could not be deleted, or the folder itself if none was listed. The
            // text is copied into a QString because replace changes it in place.
            const QString why = removed.refusal.isEmpty()
                                    ? QString(texts.Output(49)).replace(QLatin1String("%s"),
                                                                        removed.failedPaths.value(0, folder))
                                    : removed.refusal;
            fw::MessageBox(this, why, QString(), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    // The boxes now show the shortened name and trimmed location that were actually used.
    exchangeToControls();
    // The location is remembered only once every check has passed, so cancelling leaves the stored
    // one alone.
    WriteLastLocation(m_strLocation);
    accept();
}

QString CDlgCreateProject::ReadLastLocation()
{
    QFile file(editorIniPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype zero = bytes.indexOf('\0');
    // Everything from the first zero byte on is ignored; a file without one is taken whole.
    if (zero >= 0)
        bytes.truncate(zero);
    const QString folder = QString::fromUtf8(bytes);
    // A folder that no longer exists counts as nothing stored, which makes the constructor fall
    // back to the documents folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void CDlgCreateProject::WriteLastLocation(const QString& folder)
{
    QByteArray bytes = folder.toUtf8();
    // The zero byte marks the end for ReadLastLocation: "/work" is written as six bytes and cut
    // back to five when read.
    bytes.append('\0');
    theApp.WriteUserFile(editorIniPath(), bytes);
}
