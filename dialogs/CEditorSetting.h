#pragma once
// The "Editor Setting" dialog: the gamma of the three colour channels of
// the picture conversion (sliders of eleven steps, 0.5 to 1.5) and the
// compile and download options of the editor settings record. Close stores
// them; Escape and the close box keep the record as it was, but for the
// two boxes that store at once ("Save The Project Before Compilation" and
// "Compile Orphan Background Images"). The record reaches "data.bin" when
// the program ends, not here.
#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

class CEditorSetting : public QDialog {
public:
    explicit CEditorSetting(QWidget* parent = nullptr);

    static constexpr int kGammaSteps = 11;
    // The gamma of a slider position: 0.5 to 1.4 for 0 to 9, 1.5 for any
    // other position.
    static float GammaStepToValue(int step);
    // The position of a gamma that is one of the eleven values bit for bit;
    // 5 for any other.
    static int GammaValueToStep(float value);

    void OnHScroll(QSlider* slider);
    void OnBnClickedDefault();
    void OnBnClickedSaveBeforeCompile();
    void OnBnClickedCompileOrphans();
    void OnBnClickedClose();

    QSlider* GammaSlider(int channel) const { return m_sliders[static_cast<size_t>(channel)]; }
    QLabel* GammaText(int channel) const { return m_values[static_cast<size_t>(channel)]; }
    QCheckBox* OutputImageBox() const { return m_chkOutputImage; }
    QCheckBox* OpenOutputFolderBox() const { return m_chkOpenOutputFolder; }
    QCheckBox* CompileBeforeDownloadBox() const { return m_chkCompileBeforeDownload; }
    QCheckBox* SaveBeforeCompileBox() const { return m_chkSaveBeforeCompile; }
    QCheckBox* CompileOrphansBox() const { return m_chkCompileOrphans; }
    QPushButton* DefaultButton() const { return m_wndDefault; }
    QPushButton* CloseButton() const { return m_wndClose; }

    // Working copies, red, green, blue.
    std::array<float, 3> m_fGamma{};
    std::array<int, 3> m_nStep{};
    int m_bOutputImageFile = 0;
    int m_bOpenOutputFolder = 0;
    int m_bCompileBeforeDownload = 0;
    int m_bSaveBeforeCompile = 0;
    int m_bCompileOrphanBackgrounds = 0;

private:
    void RelabelControls();
    void exchangeToControls();
    void exchangeFromControls();

    std::array<QSlider*, 3> m_sliders{};
    std::array<QLabel*, 3> m_values{};
    std::array<QLabel*, 3> m_labels{};
    QGroupBox* m_wndGammaGroup;
    QGroupBox* m_wndOptionsGroup;
    QCheckBox* m_chkOutputImage;
    QCheckBox* m_chkOpenOutputFolder;
    QCheckBox* m_chkCompileBeforeDownload;
    QCheckBox* m_chkSaveBeforeCompile;
    QCheckBox* m_chkCompileOrphans;
    QPushButton* m_wndDefault;
    QPushButton* m_wndClose;
};
