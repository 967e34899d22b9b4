#pragma once
// The icon-library editor: the library's icons as a list of thumbnails;
// import of picture files as icons from a start number (a file name that
// begins with digits names its own number; a number in use asks whether to
// cover it or allocate another), delete, replace, a new number, and the
// Compressed / Normal choice of PNG icons. Every change is made at once on
// the library, its folder and its files. It always ends with IDOK.
//
// The thumbnails are made on a worker (CThumbnailLoader) while the dialog
// stays responsive; the list is changed and the dialog closed only after
// the worker has stopped.
#include "dialogs/CThumbnailList.h"
#include "dialogs/CThumbnailLoader.h"
#include "resources/CResourceHost.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>

class ClibIconPackage;
class QLabel;
class QLineEdit;
class QListWidgetItem;

class CLibIconSetDlg : public QDialog {
public:
    explicit CLibIconSetDlg(ClibIconPackage* library, CResourceHost* host = nullptr, QWidget* parent = nullptr);
    ~CLibIconSetDlg() override;

    // The handlers, public so that their rules can be driven directly.
    void OnImportIcons();
    void OnDeleteIcons();
    void OnReplaceIcons();
    void OnSetIconId();
    void OnToggleCompressed();
    void OnSetCompressed();
    void OnSetNormal();
    void OnOk();
    void ShowIconStatus(QListWidgetItem* item);

    // The number for the next frame of an import of `fileCount` files: -1
    // when refused, 10000 when too large.
    int AssignIconId(const QString& fileName, int fileCount);
    // Replaces the icon's picture by the file's first frame; 1 when done,
    // 0 (the icon as it was) when the file is missing or refused.
    int ReplaceIconPicture(const QString& path, int id);

    // Starts a new thumbnail worker over the library (the list is rebuilt).
    void RebuildIconList();
    void WaitForThumbnailLoader();
    bool IsLoading() const { return m_loader.IsRunning() || m_bPending; }

    QListWidget* IconList() const { return m_wndIcons; }
    QString StatusText() const;
    int m_nStartId = 0;
    int m_nRememberedChoice = 0; // 0 none, 1 cover, 2 allocate
    // Milliseconds from the start of the list's first load to the first
    // thumbnails shown; -1 until then.
    qint64 m_nFirstPaintMs = -1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fillControls();
    bool readStartId(int* id);
    void appendItem(const QString& text, const QImage& thumbnail);
    void removeIconById(int id);
    bool fitsScreen(const QSize& size) const;
    qint64 pixelLimit() const;
    // The refusal line of a picture too large for an icon of this project.
    QString tooLargeText(const QString& path, const QSize& size) const;
    void setFormat(int mode); // 0 toggle, 1 compressed, 2 normal
    QList<QListWidgetItem*> selectedInOrder() const;
    void deliver(int generation, const QList<CThumbnailLoader::Thumbnail>& batch, bool last);

    ClibIconPackage* m_pLibrary;
    CResourceHost* m_pHost;
    CThumbnailLoader m_loader;
    int m_nGeneration = 0;
    bool m_bPending = false; // a worker's last batch is still queued
    QElapsedTimer m_loadClock;
    CThumbnailList* m_wndIcons;
    QLineEdit* m_wndStartId;
    QLabel* m_wndStatus;
};
