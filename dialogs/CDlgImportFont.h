#pragma once
// "Import Font File" (dialog 371): copies a bitmap font file into the
// user's font folder under the name the font library accepts,
// "%d_%s_%s (%dx%d).bin" of the cell height, the type word, the display
// name and the cell size. An existing file of that name is never
// overwritten.
#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

struct CFontSize;

class CDlgImportFont : public QDialog {
public:
    explicit CDlgImportFont(QWidget* parent = nullptr);

    // Larger files are refused.
    static constexpr qint64 kMaxImportBytes = 100LL * 1024 * 1024;

    // Fills the type list, selects "ASCII", fills its sizes and disables
    // the font info until a file is chosen; runs when the dialog is shown.
    void OnInitDialog();
    void FillSizeList(int typeIndex);
    // "ASCII", "GB2312", "GBK" or "NUM" of the selected type; empty when
    // none.
    QString GetTypeWord() const;
    // The size of the selected type and size entry; (0, 0) when none.
    CFontSize GetSelectedSize() const;
    void EnableFontInfo(bool enable);
    void OnCbnSelchangeType();
    void OnBnClickedSelect();
    void OnBnClickedImport();
    // The file name an import with the current choices writes.
    QString TargetFileName() const;

    QLineEdit* DisplayNameEdit() const { return m_wndDisplayName; }
    QLineEdit* FileNameEdit() const { return m_wndFileName; }
    QComboBox* TypeList() const { return m_wndType; }
    QComboBox* SizeList() const { return m_wndSize; }
    QPushButton* SelectButton() const { return m_wndSelect; }
    QPushButton* ImportButton() const { return m_wndImport; }
    QPushButton* CancelButton() const { return m_wndCancel; }
    const QString& GetFilePath() const { return m_strFilePath; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_wndDisplayName;
    QLineEdit* m_wndFileName;
    QComboBox* m_wndSize;
    QComboBox* m_wndType;
    QGroupBox* m_wndInfo;
    QPushButton* m_wndSelect;
    QPushButton* m_wndImport;
    QPushButton* m_wndCancel;
    QString m_strFilePath;
    QString m_strFileName;
};
