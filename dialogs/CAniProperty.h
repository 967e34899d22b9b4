#pragma once
// The animation dialog: the frames of one animation, their order, the
// import of frames from picture files (every frame of an animated GIF), and
// a preview that shows one frame or plays them. Imported frames wait in the
// project's animation scratch folder; the animation's folder and package
// change only on Ok, which ends with IDOK when anything changed (else
// IDCANCEL). Cancel leaves both as they were.
#include "resources/CResourceHost.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

class CAniPackage;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

class CAniProperty : public QDialog {
public:
    // Where a listed frame's file lies.
    static constexpr int ANI_FRAME_SAVED = 105;  // the animation's folder
    static constexpr int ANI_FRAME_STAGED = 555; // the scratch folder
    static constexpr int kMaxFrames = 128;
    static constexpr int kMinInterval = 100;
    static constexpr int kMaxInterval = 2000;

    // The package is edited in place on Ok; the host is the open project.
    explicit CAniProperty(CAniPackage* package, CResourceHost* host = nullptr, QWidget* parent = nullptr);
    ~CAniProperty() override;

    // The handlers, public so that their rules can be driven directly.
    void OnImportImages();
    void OnFrameSelected();
    void OnMoveUp();
    void OnMoveDown();
    void OnDeleteFrame();
    void OnAutoPlay(bool on);
    void OnNoSizeLimitation(bool on);
    void OnOk();
    void OnCancelButton();
    void OnTimer();

    // The size rule on the first frame of a picture file; refusals print
    // their line. True when accepted (the first accepted frame fixes the
    // animation's size).
    bool CheckFrameSize(const QString& path);
    // Saves every frame of the file as a bitmap in the scratch folder and
    // lists it; false only when a frame of the file's name is listed.
    bool StageImportedImage(const QString& path);

    // State, as the controls show it.
    QListWidget* FrameList() const { return m_wndFrames; }
    QLineEdit* IntervalEdit() const { return m_wndInterval; }
    QStringList FrameNames() const;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFramePixels = 0;
    int m_nInterval = kMinInterval;
    int m_bAutoPlay = 0;
    int m_nPlayPosition = -1;
    int m_bNoSizeLimit = 0;
    int m_bModified = 0;
    // The preview canvas: the tile pattern with the frame shown.
    const QImage& PreviewCanvas() const { return m_canvas; }
    bool WarningShown() const;

protected:
    // Enter, Space, Escape and Delete act wherever the focus is, the frame
    // list included.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // True when the key was one of the dialog's own.
    bool handleKey(int key);
    void applyChanges();
    void deleteSelectedFrame();
    void stopAutoPlay();
    bool readInterval();
    void refreshControls();
    void clearCanvas();
    void showFrame(int row);
    void swapWith(int offset);
    QString scratchDir() const;

    CAniPackage* m_pPackage;
    CResourceHost* m_pHost;
    QString m_strId;
    QString m_strFolder; // the animation's folder, ending in "/"
    QStringList m_removedFrames;
    QStringList m_previewPaths;
    QImage m_canvas;
    bool m_bDone = false; // Ok or Cancel ran

    QLineEdit* m_wndId;
    QLineEdit* m_wndWidth;
    QLineEdit* m_wndHeight;
    QPushButton* m_wndImport;
    QCheckBox* m_wndNoSizeLimit;
    QListWidget* m_wndFrames;
    QPushButton* m_wndUp;
    QPushButton* m_wndDown;
    QPushButton* m_wndDelete;
    QLabel* m_wndPreview;
    QLineEdit* m_wndInterval;
    QCheckBox* m_wndAutoPlay;
    QLabel* m_wndWarning;
    QTimer* m_timer;
};
