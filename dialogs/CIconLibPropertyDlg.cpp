/*
 * Lists a folder's pictures as thumbnails and returns the text key of the one picked. The
 * constructor starts a background loader whose batches are appended as they arrive, so the user
 * can choose before loading ends. Each way out first waits for the worker, and a generation number
 * makes batches from a stopped run harmless to the list.
 */
#include "dialogs/CIconLibPropertyDlg.h"

#include "dialogs/CThumbnailList.h"

#include "app/core/CCorvaneApp.h"
#include "dialogs/DialogButtons.h"
#include "fw/files/FolderListing.h"
#include "fw/ui/DialogHook.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTextSelectIcon = 27; // resource tree
constexpr int kTextOk = 7, kTextCancel = 8; // dialogs
const QString kOwnIcons = QStringLiteral("ICO000");
} // namespace

CIconLibPropertyDlg::CIconLibPropertyDlg(const QString& libraryName, CResourceHost* host, QWidget* parent)
    : QDialog(parent),
      m_strLibrary(libraryName),
      m_pHost(host ? host : &theApp.m_projectManager),
      m_wndIcons(new CThumbnailList(this))
{
    setObjectName(QStringLiteral("IconLibProperty566"));
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Tree(kTextSelectIcon));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndIcons, 1);
    const auto [ok, cancel] = AddButtonRow(this, layout, t.Dialog(kTextOk), t.Dialog(kTextCancel));
    resize(860, 480);
    connect(ok, &QPushButton::clicked, this, &CIconLibPropertyDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &CIconLibPropertyDlg::OnCancel);
    connect(m_wndIcons, &QListWidget::itemDoubleClicked, this, [this]() { OnOk(); });
    startThumbnailLoader();
}

// The worker must have ended before the loader and the list are destroyed.
CIconLibPropertyDlg::~CIconLibPropertyDlg() { WaitForThumbnailLoader(); }

void CIconLibPropertyDlg::WaitForThumbnailLoader()
{
    m_loader.Wait();
    // A batch still queued carries the old number and is ignored when it arrives.
    ++m_nGeneration;
    m_bPending = false;
}

void CIconLibPropertyDlg::startThumbnailLoader()
{
    WaitForThumbnailLoader();
    m_wndIcons->clear();
    const bool own = m_strLibrary.left(6) == kOwnIcons;
    // A library's folder under the name it has, in whatever case.
    QString folder = own ? m_pHost->GetIconsDir() : fw::FileIn(m_pHost->GetIconLibraryDir(), m_strLibrary.left(6));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QList<CThumbnailLoader::Job> jobs;
    for (const QString& name : fw::ListFolder(folder, fw::ListFiles)) {
        // Cuts a dot and three letters: "LDI0012.png" becomes "LDI0012".
        QString title = name.left(name.size() - 4);
        if (own)
            title = title.left(6);
        jobs.append({folder + name, title, true});
    }
    // Stays set until the last batch is in the list, so IsLoading also covers the time after the
    // worker has finished.
    m_bPending = true;
    const int generation = m_nGeneration;
    m_loader.Start(std::move(jobs), this, [this, generation](const QList<CThumbnailLoader::Thumbnail>& batch, bool last) {
        if (generation != m_nGeneration)
            return;
        QList<QListWidgetItem*> items;
        for (const CThumbnailLoader::Thumbnail& t : batch)
            items << new QListWidgetItem(QIcon(QPixmap::fromImage(t.image)), t.text);
        m_wndIcons->AppendItems(items);
        if (last)
            m_bPending = false;
    });
}

void CIconLibPropertyDlg::OnOk()
{
    // Cleared first, so OK without a selection returns an empty string.
    m_strResult.clear();
    for (int i = 0; i < m_wndIcons->count(); ++i)
        if (m_wndIcons->item(i)->isSelected()) {
            m_strResult = m_wndIcons->item(i)->text().left(7);
            break;
        }
    WaitForThumbnailLoader();
    done(IDOK);
}

void CIconLibPropertyDlg::OnCancel()
{
    WaitForThumbnailLoader();
    done(IDCANCEL);
}

// Escape and the close box arrive here and so also wait for the worker.
void CIconLibPropertyDlg::reject() { OnCancel(); }
