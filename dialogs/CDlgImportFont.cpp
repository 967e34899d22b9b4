/*
 * Imports an existing font file into the user font folder under a name built from the chosen type,
 * size and display name. Select checks the file's length, remembers its path and unlocks the three
 * inputs. Import composes the target name, refuses it if it is malformed or already taken, and
 * hands the copying to CFontLibrary. One table drives both lists, and their current indexes are
 * used directly to look up its rows and sizes.
 */
#include "dialogs/CDlgImportFont.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/files/AtomicFile.h"
#include "fw/ui/DialogHook.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace {

enum : int {
    kTextTooLarge = 173,
    kTextImported = 174,
    kTextImportFailed = 175,
    kTextNoName = 176,
};

// One row per font type. The entry is what the type list shows, while the word goes into the file
// name; they differ for number fonts, "Number" against "NUM".
struct ImportType {
    const char* entry;
    const char* word;
    // Sizes must stand without gaps before the zero entries: the list skips zeros, so a gap would
    // make a list index point at the wrong size.
    std::array<CFontSize, 7> sizes; // {0, 0} ends a shorter list
    // Index into sizes, counted from 0: 2 in the ASCII row selects 16x24.
    int preselected;
};

// The row order is the order of the type list, and the first row is the one selected when the
// dialog is shown.
const ImportType kTypes[] = {
    {"ASCII", "ASCII", {{{8, 16}, {12, 24}, {16, 24}, {14, 28}, {16, 32}, {24, 48}}}, 2},
    {"GB2312", "GB2312", {{{16, 16}, {24, 24}, {32, 32}, {48, 48}}}, 1},
    {"GBK", "GBK", {{{16, 16}, {24, 24}, {28, 28}, {32, 32}, {48, 48}}}, 1},
    {"Number", "NUM", {{{24, 32}, {32, 48}, {40, 64}, {48, 80}, {72, 120}, {96, 160}, {120, 200}}}, 0},
};

} // namespace

CDlgImportFont::CDlgImportFont(QWidget* parent)
    : QDialog(parent), m_wndDisplayName(new QLineEdit(this)), m_wndFileName(new QLineEdit(this)),
      m_wndSize(new QComboBox(this)), m_wndType(new QComboBox(this)), m_wndInfo(new QGroupBox(this)),
      m_wndSelect(new QPushButton(QStringLiteral("Select"), this)),
      m_wndImport(new QPushButton(QStringLiteral("Import"), this)),
      m_wndCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ImportFont371"));
    setWindowTitle(QStringLiteral("Import Font File"));
    m_wndFileName->setReadOnly(true);
    // The template's third list, which nothing reads.
    auto* unused = new QListWidget(this);
    unused->hide();
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_wndFileName, 1);
    fileRow->addWidget(m_wndSelect);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Font File :"), fileRow);
    layout->addLayout(top);
    m_wndInfo->setTitle(QStringLiteral("Font Info"));
    auto* info = new QFormLayout(m_wndInfo);
    info->addRow(QStringLiteral("Font Type :"), m_wndType);
    info->addRow(QStringLiteral("Font Size :"), m_wndSize);
    info->addRow(QStringLiteral("Display Name : "), m_wndDisplayName);
    layout->addWidget(m_wndInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_wndImport);
    buttons->addWidget(m_wndCancel);
    layout->addLayout(buttons);
    // Enter runs the import, which does nothing as long as no file has been selected.
    m_wndImport->setDefault(true);
    connect(m_wndSelect, &QPushButton::clicked, this, &CDlgImportFont::OnBnClickedSelect);
    connect(m_wndImport, &QPushButton::clicked, this, &CDlgImportFont::OnBnClickedImport);
    connect(m_wndCancel, &QPushButton::clicked, this, [this]() { done(IDCANCEL); });
    connect(m_wndType, &QComboBox::currentIndexChanged, this, [this]() { OnCbnSelchangeType(); });
}

void CDlgImportFont::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgImportFont::OnInitDialog()
{
    {
        // Clearing and refilling the list would otherwise fire currentIndexChanged and rebuild the
        // sizes in between; FillSizeList(0) below does it once.
        const QSignalBlocker block(m_wndType);
        m_wndType->clear();
        for (const ImportType& t : kTypes)
            m_wndType->addItem(QLatin1String(t.entry));
        m_wndType->setCurrentIndex(0);
    }
    FillSizeList(0);
    // The inputs stay locked until Select has accepted a file.
    EnableFontInfo(false);
}

void CDlgImportFont::FillSizeList(int typeIndex)
{
    m_wndSize->clear();
    // A list without a selection reports index -1, which leaves the size list empty.
    if (typeIndex < 0 || typeIndex >= int(std::size(kTypes)))
        return;
    for (const CFontSize& s : kTypes[typeIndex].sizes)
        if (s.height > 0)
            m_wndSize->addItem(QStringLiteral("%1x%2").arg(s.width).arg(s.height));
    m_wndSize->setCurrentIndex(kTypes[typeIndex].preselected);
}

QString CDlgImportFont::GetTypeWord() const
{
    const int i = m_wndType->currentIndex();
    return i < 0 || i >= int(std::size(kTypes)) ? QString() : QLatin1String(kTypes[i].word);
}

CFontSize CDlgImportFont::GetSelectedSize() const
{
    const int i = m_wndType->currentIndex();
    const int s = m_wndSize->currentIndex();
    // An invalid index in either list yields a size of zero height, which the import treats as no
    // selection.
    if (i < 0 || i >= int(std::size(kTypes)) || s < 0 || s >= int(kTypes[i].sizes.size()))
        return {};
    return kTypes[i].sizes[size_t(s)];
}

void CDlgImportFont::EnableFontInfo(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_wndType, m_wndSize, m_wndDisplayName})
        w->setEnabled(enable);
    // Runs on enabling too, so selecting another file discards the display name typed for the
    // previous one.
    m_wndDisplayName->clear();
}

void CDlgImportFont::OnCbnSelchangeType() { FillSizeList(m_wndType->currentIndex()); }

void CDlgImportFont::OnBnClickedSelect()
{
    const QString path = fw::GetOpenFileName(this, QString(), QStringLiteral("All(*.bin)|*.bin||"));
    // Cancelling the file dialog, like choosing a file that is too large, keeps the earlier
    // selection and its inputs.
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    if (file.size() > kMaxImportBytes) {
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(kTextTooLarge));
        return;
    }
    // The import reads from the full path; the bare file name is only for display.
    m_strFilePath = file.absoluteFilePath();
    m_strFileName = file.fileName();
    m_wndFileName->setText(m_strFileName);
    EnableFontInfo(true);
}

// Puts the height first and the full size last: type Number, size 32x48 and display name "Clock"
// give "48_NUM_Clock (32x48).bin".
QString CDlgImportFont::TargetFileName() const
{
    const CFontSize size = GetSelectedSize();
    return QString::asprintf("%d_", size.height) + GetTypeWord() + u'_' + m_wndDisplayName->text() +
           QString::asprintf(" (%dx%d).bin", size.width, size.height);
}

void CDlgImportFont::OnBnClickedImport()
{
    // Tested again here because the file may have been moved or deleted since it was selected.
    if (m_strFilePath.isEmpty() || !QFileInfo(m_strFilePath).isFile())
        return;
    const CMultilingual& t = theApp.m_Multilingual;
    if (m_wndDisplayName->text().isEmpty()) {
        fw::MessageBox(this, t.Dialog(kTextNoName));
        m_wndDisplayName->setFocus();
        return;
    }
    if (GetSelectedSize().height == 0)
        return;
    const QString name = TargetFileName();
    // The name becomes a file of the font folder: a display name that
    // would reach out of it, or a name the library would not accept, is
    // refused as a failed import.
    uint16_t kind = 0;
    const QString folder = CFontLibrary::GetUserFontFolder();
    // A file of the same name in either folder also refuses the import, so no existing font is
    // replaced. The names are appended directly, so both folder strings have to end with a
    // separator.
    if (!CFontLibrary::IsPlainFileName(name) || !CFontLibrary::ParseFontFileName(name, &kind, 0, 0) ||
        QFileInfo::exists(CFontLibrary::GetProgramFontFolder() + name) || QFileInfo::exists(folder + name)) {
        fw::MessageBox(this, t.Dialog(kTextImportFailed));
        return;
    }
    // A folder that cannot be written or a full disk is said as such.
    QString why;
    // On failure the dialog stays open with its inputs intact, so the user can try again.
    if (!CFontLibrary::ImportUserFontFile(m_strFilePath, name, &why)) {
        fw::MessageBox(this, OutputTextOf(OutputText::FontNotImported, {why}));
        return;
    }
    // The dialog is hidden before the success message appears, which is why the message takes the
    // parent window as its owner.
    done(IDOK);
    fw::MessageBox(parentWidget(), t.Dialog(kTextImported));
}
