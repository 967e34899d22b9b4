#pragma once
// The icon picker: thumbnails of every picture file of one icon library's
// folder (ICO000: the project's own icons) from which the user picks one.
// On IDOK the result is the first seven characters of the chosen item's
// text ("LDI0012"; for ICO000 the six-character icon key and a blank),
// empty when nothing was chosen. The thumbnails are made on a worker.
#include "dialogs/CThumbnailList.h"
#include "dialogs/CThumbnailLoader.h"
#include "resources/CResourceHost.h"

#include <QDialog>


class CIconLibPropertyDlg : public QDialog {
public:
    explicit CIconLibPropertyDlg(const QString& libraryName, CResourceHost* host = nullptr, QWidget* parent = nullptr);
    ~CIconLibPropertyDlg() override;

    void OnOk();
    void OnCancel();
    void WaitForThumbnailLoader();
    bool IsLoading() const { return m_loader.IsRunning() || m_bPending; }

    QListWidget* IconList() const { return m_wndIcons; }
    QString m_strResult;

protected:
    void reject() override;

private:
    void startThumbnailLoader();

    QString m_strLibrary;
    CResourceHost* m_pHost;
    CThumbnailLoader m_loader;
    int m_nGeneration = 0;
    bool m_bPending = false;
    CThumbnailList* m_wndIcons;
};
