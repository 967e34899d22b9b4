#pragma once
// The font choice (dialog 365): the font files of one kind and cell size
// that the shipped, the user's and the project's font folders hold, for a
// module slot. The caller sets the kind and the size, runs the dialog
// modally and, after Ok, reads the chosen font name (the file name without
// ".bin"; empty when none was chosen).
//
//     CDlgFontChoice choice(parent);
//     choice.SetFontKind(CFontLibrary::GetModuleFontKind(id));
//     choice.SetFontSize(width, height);
//     if (fw::DoModal(choice) == IDOK) name = choice.GetFontName();
#include <QDialog>
#include <QString>

#include <cstdint>

class QListWidget;
class QPushButton;

class CDlgFontChoice : public QDialog {
public:
    explicit CDlgFontChoice(QWidget* parent = nullptr);

    // 256 ASCII, 512 GB2312, 768 GBK or 1024 number.
    void SetFontKind(uint16_t kind) { m_nFontKind = kind; }
    uint16_t GetFontKind() const { return m_nFontKind; }
    void SetFontSize(int width, int height);
    // The chosen name after Ok; empty when nothing was selected.
    const QString& GetFontName() const { return m_strFontName; }

    // Clears the result, fills the list, selects its first entry and takes
    // the texts of the language in force; runs when the dialog is shown.
    void OnInitDialog();
    void FillFontList();
    void OnBnClickedSelect();
    void OnLbnDblclkFontList();

    QListWidget* FontList() const { return m_wndList; }
    QPushButton* SelectButton() const { return m_wndSelect; }
    QPushButton* CancelButton() const { return m_wndCancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_wndList;
    QPushButton* m_wndSelect;
    QPushButton* m_wndCancel;
    uint16_t m_nFontKind = 0;
    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    QString m_strFontName;
};
