#pragma once
// "Font_Lib files" (dialog 344): the font files of the font library, the
// shipped ones and those the user imported, with "Import" and "Delete".
// Only a file whose name the font library accepts is listed or imported;
// a file of a name that either folder already holds is not imported.
// Imported files go to the user's font folder and only those can be
// deleted: the shipped folder is never written.
//
// A double-click on a row (or Enter on it) ends the dialog with Ok and the
// row's font name as the chosen font; "Close" ends it with Cancel.
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

class CDlgSelectFont : public QDialog {
public:
    explicit CDlgSelectFont(QWidget* parent = nullptr);

    // Grid lines, whole-row selection, the columns "File Name" and
    // "Font Name", the list filled; runs when the dialog is shown.
    void OnInitDialog();
    void FillFileList();
    void OnBnClickedImport();
    void OnBnClickedDelete();
    // Ok with the current row's font name.
    void OnChooseFont();
    // The font chosen with Ok; empty otherwise.
    const QString& GetFontName() const { return m_strFontName; }

    QTreeWidget* FileList() const { return m_wndList; }
    QPushButton* ImportButton() const { return m_wndImport; }
    QPushButton* DeleteButton() const { return m_wndDelete; }
    QPushButton* CloseButton() const { return m_wndClose; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidget* m_wndList;
    QPushButton* m_wndImport;
    QPushButton* m_wndDelete;
    QPushButton* m_wndClose;
    QString m_strFontName;
};
