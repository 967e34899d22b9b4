#pragma once
// "Build Font" for a module font slot: one bitmap font file of the slot's
// glyph size, an ASCII font (128 glyphs, or 256 with an extended code
// page), a GB2312 font (simplified, or the same codes drawn traditional) or
// a GBK font, drawn from a TrueType face with a preview of one cell.
//
// Opening (the project fonts page):
//
//     CDlgFontMaker dlg(parent);
//     dlg.SetSlot(width, height, CDlgFontMaker::kModeGb2312);
//     if (dlg.DoModal() == IDOK)
//         library.AssignModuleFont(id, dlg.GetResultName()); // kind: dlg.GetResultKind()
//
// Generate snapshots the options on the user-interface thread and writes
// the file on a worker, which touches no widget; the dialog ends with IDOK
// once the worker has written the file into the per-user font folder and
// copied it into the project font folder. A cancelled or failed run leaves
// both folders as they were.
#include "dialogs/CFontPreview.h"
#include "fonts/maker/CFontMaker.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QScrollArea;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

class CDlgFontMaker : public QDialog {
public:
    // Character-set modes of the slot.
    enum Mode : int { kModeNone = 0, kModeAscii = 1, kModeGb2312 = 2, kModeGbk = 3 };

    explicit CDlgFontMaker(QWidget* parent = nullptr);
    ~CDlgFontMaker() override;

    // The slot's glyph width and height and its mode; before DoModal.
    void SetSlot(int width, int height, int mode);
    // The mode of a module slot's font kind (CFontLibrary::GetModuleFontKind):
    // 256 ASCII, 512 GB2312, 768 GBK; kModeNone for the others (number fonts).
    static int ModeOfKind(uint16_t kind);
    // Shows the dialog modally (through the dialog hook): IDOK after a
    // successful Generate, IDCANCEL otherwise.
    int DoModal();
    // After IDOK: the font's file name without ".bin", and its kind (256
    // ASCII, 512 GB2312, 768 GBK); empty and 0 otherwise.
    const QString& GetResultName() const { return m_strResultName; }
    uint16_t GetResultKind() const;

    // Where the generated file is written and where it is copied; empty:
    // the per-user font folder and the project font folder of the
    // application's font library.
    QString m_strUserFontFolder;
    QString m_strProjectFontFolder;

    // Inputs.
    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    int m_nMode = kModeNone;
    // Output.
    QString m_strResultName;

    // The face the dialog asked for and the one fontconfig gave instead
    // (empty when the face asked for is installed).
    const QString& RequestedFace() const { return m_strRequestedFace; }
    const QString& FallbackFace() const { return m_strFallbackFace; }

    // Handlers (also driven by tests).
    void OnGenerate();
    void OnCancel();
    void OnCodePageBox();
    void OnCharacterSet();
    void OnTables();
    void OnFace();
    void OnSize();
    void OnStyle();
    void OnScale();
    void OnXShift();
    void OnYShift();
    void OnReverse();
    void OnCentered();
    void OnBottomed();
    void OnDefault();
    void RefreshPreview();
    void EnableControls(bool enable);
    bool IsRunning() const { return m_bRunning.load(); }
    // Waits, handling events, until a running generation has ended.
    void WaitForResult();
    // Preview window and the maker behind it.
    CFontPreview* Preview() const { return m_wndPreview; }
    CFontMaker& Maker() { return m_maker; }

    // Initial point size for a glyph height (16 -> 10, 24 -> 18, ...).
    static int PointSizeForHeight(int height);

    // Controls, for tests.
    QComboBox* CodePageList() const { return m_cbCodePage; }
    QComboBox* CountryList() const { return m_cbCountry; }
    QComboBox* CharacterSetList() const { return m_cbCharSet; }
    QComboBox* FaceList() const { return m_cbFace; }
    QListWidget* FirstByteList() const { return m_lbFirstByte; }
    QListWidget* SecondByteList() const { return m_lbSecondByte; }
    QCheckBox* CodePageBox() const { return m_chkCodePage; }
    QSpinBox* SizeSpin() const { return m_spSize; }
    QSpinBox* XScaleSpin() const { return m_spXScale; }
    QSpinBox* YScaleSpin() const { return m_spYScale; }
    QSpinBox* XShiftSpin() const { return m_spXShift; }
    QSpinBox* YShiftSpin() const { return m_spYShift; }
    QCheckBox* ItalicBox() const { return m_chkItalic; }
    QCheckBox* BoldBox() const { return m_chkBold; }
    QCheckBox* ReverseBox() const { return m_chkReverse; }
    QCheckBox* CenteredBox() const { return m_chkCentered; }
    QCheckBox* BottomedBox() const { return m_chkBottomed; }
    QPushButton* DefaultButton() const { return m_btnDefault; }
    QPushButton* GenerateButton() const { return m_btnGenerate; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    QProgressBar* Progress() const { return m_wndProgress; }
    QLabel* FaceNote() const { return m_wndFaceNote; }
    QLineEdit* WidthEdit() const { return m_edWidth; }
    QLineEdit* HeightEdit() const { return m_edHeight; }
    QScrollArea* OptionsArea() const { return m_wndOptionsArea; }

    // The size that shows every option, the note and the buttons without
    // scrolling, and the room the screen gives the dialog (less the window
    // manager's frame).
    QSize WholeSize() const;
    QSize ScreenRoom() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Snapshot;
    void buildControls();
    void initControls();
    void applyTexts();
    void fillPreviewCodes();
    void placePreview();
    // Gives the note under the preview the height its text needs at the
    // width the dialog gives it, so that the dialog grows to show it whole.
    void fitNoteHeight();
    // Grows the dialog to show what the options and the note ask for,
    // within the screen's room.
    void growToShowAll();
    void reloadTables();
    void onTimer();
    void finish();
    int encodingOfSelection() const;

    CFontMaker m_maker;
    CFontPreview* m_wndPreview = nullptr;
    QGroupBox* m_grpPreview = nullptr;
    QLineEdit* m_edWidth = nullptr;
    QLineEdit* m_edHeight = nullptr;
    QSpinBox* m_spSize = nullptr;
    QComboBox* m_cbCodePage = nullptr;
    QComboBox* m_cbCountry = nullptr;
    QComboBox* m_cbCharSet = nullptr;
    QComboBox* m_cbFace = nullptr;
    QListWidget* m_lbFirstByte = nullptr;
    QListWidget* m_lbSecondByte = nullptr;
    QCheckBox* m_chkCodePage = nullptr;
    QSpinBox* m_spXScale = nullptr;
    QSpinBox* m_spYScale = nullptr;
    QSpinBox* m_spXShift = nullptr;
    QSpinBox* m_spYShift = nullptr;
    QCheckBox* m_chkItalic = nullptr;
    QCheckBox* m_chkBold = nullptr;
    QCheckBox* m_chkReverse = nullptr;
    QCheckBox* m_chkCentered = nullptr;
    QCheckBox* m_chkBottomed = nullptr;
    QPushButton* m_btnDefault = nullptr;
    QPushButton* m_btnGenerate = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_wndProgress = nullptr;
    QLabel* m_wndFaceNote = nullptr;
    QLabel* m_wndFitNote = nullptr;
    QWidget* m_wndOptions = nullptr;
    QScrollArea* m_wndOptionsArea = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    bool m_bSized = false;
    QTimer* m_timer = nullptr;

    QString m_strCountryName = QStringLiteral("USA");
    int m_nFileCodePage = 437;
    int m_nPreselectCodePage = 437;
    QString m_strRequestedFace;
    QString m_strFallbackFace;
    int m_nTotal = 128;
    int m_nShownSize = 0; // the size the font was last made for (or the box last showed)
    bool m_bInitialised = false;

    // Shared with the worker: plain flags and the name it built.
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nOutcome{0}; // 0 running, 1 written, 2 failed, 3 cancelled
    QString m_strWorkerName;
    QString m_strWorkerError;
    std::thread m_worker;
};
