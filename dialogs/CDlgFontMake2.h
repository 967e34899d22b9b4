#pragma once
// "Build Font" for a user font slot (ids 160-223): every glyph file of the
// slot in one run, the single-byte part (country file A, code-page file B,
// the EXT metrics file) drawn with font 1 and the DBCS part (GB2312, GBK,
// Big5, EUC-KR, Shift-JIS) drawn with font 3, each with its own options and
// preview, a common baseline aligning both. The options are kept in the
// slot's "%d.ini" and come back when the dialog opens again.
//
// Opening (the extended fonts page):
//
//     CDlgFontMake2 dlg(parent);
//     dlg.SetFontId(id);
//     if (dlg.DoModal() == IDOK)
//         library.UpdateUserFontSlot(id, dlg.GetResultName(), dlg.m_nWidth, dlg.DbcsWidthOn(),
//                                    dlg.DbcsWidth(), dlg.m_nHeight, dlg.GetFontKind(),
//                                    dlg.Face1(), dlg.Face3());
//
// Generate snapshots every option into the job on the user-interface thread
// and runs it on a worker, which touches no widget; the run can be
// cancelled, and a cancelled or failed run leaves the slot's earlier files
// as they were.
#include "dialogs/CFontPreview.h"
#include "fonts/maker/CFontBuildJob.h"
#include "fonts/maker/CFontSettings.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

class CDlgFontMake2 : public QDialog {
public:
    explicit CDlgFontMake2(QWidget* parent = nullptr);
    ~CDlgFontMake2() override;

    // The user font slot; before DoModal.
    void SetFontId(uint16_t id) { m_nFontId = id; }
    // Fills the lists, reads the slot's settings file and applies the
    // options; DoModal and the first show call it, once.
    void InitDialog();
    // Shows the dialog modally (through the dialog hook): IDOK after a
    // successful Generate, IDCANCEL otherwise.
    int DoModal();
    // After IDOK: the user font's name and kind (1536 single-byte part
    // only, 1537 DBCS part only, 1538 both).
    const QString& GetResultName() const { return m_strResultName; }
    uint16_t GetFontKind() const { return m_nFontKind; }
    const QString& Face1() const { return m_settings.font1.name; }
    const QString& Face3() const { return m_settings.font3.name; }
    int DbcsWidthOn() const { return m_settings.dbcsWidthOn; }
    int DbcsWidth() const { return m_settings.dbcsWidth; }

    // The slot's "%d.ini" in the font folder, over the options; false when
    // there is none (the defaults stay).
    bool ReadSettingsFile();
    bool WriteSettingsFile() const;

    // The folder of the slot's files; empty: the project font folder.
    QString m_strFolder;

    uint16_t m_nFontId = 160;
    uint16_t m_nFontKind = 0;
    QString m_strResultName;
    int m_nWidth = 16;
    int m_nHeight = 32;
    // Every option of the dialog, as the settings file holds them.
    CFontSettings m_settings;

    // Whether the project's module model has fonts of automatic width (the
    // EXT option) and a DBCS width of its own; read at opening, tests set
    // them before.
    int m_bModelAutoWidth = -1;
    int m_bModelDbcsWidth = -1;

    // The faces the dialog asked for and those fontconfig gave instead.
    QString FallbackNote() const;

    // Handlers (also driven by tests).
    void OnGenerate();
    void OnCancel();
    void OnCellSize();
    void OnBaselineOption();
    void OnBaseline();
    void OnCodePageOption();
    void OnDbcsOption();
    void OnDbcsRow();
    void OnTables();
    void OnFace(int font);
    void OnSize(int font);
    void OnStyle(int font);
    void OnScale(int font);
    void OnShift(int font);
    void OnReverse(int font);
    void OnCentered(int font);
    void OnBottomed(int font);
    void OnDefault(int font);
    void RefreshPreviews();
    void EnableControls(bool enable);
    bool IsRunning() const { return m_job.IsRunning(); }
    // Waits, handling events, until a running generation has ended.
    void WaitForResult();

    CFontBuildJob& Job() { return m_job; }
    CFontPreview* SinglePreview() const { return m_wndPreview1; }
    CFontPreview* DbcsPreview() const { return m_wndPreview3; }

    // Controls, for tests; `font` 0 is font 1, 1 is font 3.
    struct FontControls {
        QComboBox* face = nullptr;
        QSpinBox* size = nullptr;
        QSpinBox* xScale = nullptr;
        QSpinBox* yScale = nullptr;
        QSpinBox* xShift = nullptr;
        QSpinBox* yShift = nullptr;
        QCheckBox* italic = nullptr;
        QCheckBox* bold = nullptr;
        QCheckBox* centered = nullptr;
        QCheckBox* bottomed = nullptr;
        QCheckBox* reverse = nullptr;
        QPushButton* reset = nullptr;
        QGroupBox* group = nullptr;
        QLabel* faceNote = nullptr;
    };
    const FontControls& Font(int font) const { return m_font[font]; }
    QSpinBox* WidthSpin() const { return m_spWidth; }
    QSpinBox* HeightSpin() const { return m_spHeight; }
    QSpinBox* DbcsWidthSpin() const { return m_spDbcsWidth; }
    QSpinBox* BaselineSpin() const { return m_spBaseline; }
    QCheckBox* CountryBox() const { return m_chkCountry; }
    QCheckBox* CodePageBox() const { return m_chkCodePage; }
    QCheckBox* DbcsBox() const { return m_chkDbcs; }
    QCheckBox* DbcsWidthBox() const { return m_chkDbcsWidth; }
    QCheckBox* ExtBox() const { return m_chkExt; }
    QCheckBox* BaselineBox() const { return m_chkBaseline; }
    QComboBox* CountryList() const { return m_cbCountry; }
    QComboBox* CodePageList() const { return m_cbCodePage; }
    QListWidget* DbcsList() const { return m_lbDbcs; }
    QListWidget* SingleCodeList() const { return m_lbSingle; }
    QListWidget* FirstByteList() const { return m_lbFirstByte; }
    QListWidget* SecondByteList() const { return m_lbSecondByte; }
    QLabel* SingleSizeLabel() const { return m_wndSize1; }
    QLabel* DbcsSizeLabel() const { return m_wndSize3; }
    QPushButton* GenerateButton() const { return m_btnGenerate; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    QProgressBar* Progress() const { return m_wndProgress; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void applyTexts();
    void settingsToControls();
    void controlsToSettings();
    void applyOptions();
    void applyFont(int font);
    void layoutPreviews();
    void fillSingleCodes();
    void fillDbcsCodes();
    void alignToBaseline(int font);
    void onTimer();
    void finish();
    CFontMaker& maker(int font) { return font == 0 ? m_job.m_singleByteMaker : m_job.m_dbcsMaker; }
    CFontFaceSettings& faceSettings(int font) { return font == 0 ? m_settings.font1 : m_settings.font3; }
    int dbcsEncoding() const;
    int dbcsCellWidth() const;
    QString folder() const;

    CFontBuildJob m_job;
    FontControls m_font[2];
    CFontPreview* m_wndPreview1 = nullptr;
    CFontPreview* m_wndPreview3 = nullptr;
    QGroupBox* m_grpPreview1 = nullptr;
    QGroupBox* m_grpPreview3 = nullptr;
    QSpinBox* m_spWidth = nullptr;
    QSpinBox* m_spHeight = nullptr;
    QSpinBox* m_spDbcsWidth = nullptr;
    QSpinBox* m_spBaseline = nullptr;
    QCheckBox* m_chkCountry = nullptr;
    QCheckBox* m_chkCodePage = nullptr;
    QCheckBox* m_chkDbcs = nullptr;
    QCheckBox* m_chkDbcsWidth = nullptr;
    QCheckBox* m_chkExt = nullptr;
    QCheckBox* m_chkBaseline = nullptr;
    QComboBox* m_cbCountry = nullptr;
    QComboBox* m_cbCodePage = nullptr;
    QListWidget* m_lbDbcs = nullptr;
    QListWidget* m_lbSingle = nullptr;
    QListWidget* m_lbFirstByte = nullptr;
    QListWidget* m_lbSecondByte = nullptr;
    QLabel* m_wndSize1 = nullptr;
    QLabel* m_wndSize3 = nullptr;
    QLabel* m_wndFitNote1 = nullptr;
    QLabel* m_wndFitNote3 = nullptr;
    QPushButton* m_btnGenerate = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_wndProgress = nullptr;
    QTimer* m_timer = nullptr;
    QString m_strFallback[2];
    int m_nDbcsEncoding = 256;
    int m_nTotal = 0;
    bool m_bPolling = false;
    bool m_bInitialised = false;
    bool m_bUpdating = false;
};
