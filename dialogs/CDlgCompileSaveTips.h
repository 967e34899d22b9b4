#pragma once
// The prompt before a compile: "Do you want to save the project before
// compiling ?" with Yes, No and the box "Remember Choice". Both answers
// store the box in EditorStateData::m_bRememberSaveChoice; No with the box
// ticked also turns "save before compiling" off. Yes ends with IDOK, No
// (and closing the box) with IDCANCEL.
#include <QDialog>

class QCheckBox;
class QPushButton;
struct EditorStateData;

class CDlgCompileSaveTips : public QDialog {
public:
    // The answers go into `state`, the program's editor settings unless
    // told otherwise.
    explicit CDlgCompileSaveTips(QWidget* parent = nullptr, EditorStateData* state = nullptr);

    void OnBnClickedYes();
    void OnBnClickedNo();

    QCheckBox* RememberBox() const { return m_wndRemember; }
    QPushButton* YesButton() const { return m_wndYes; }
    QPushButton* NoButton() const { return m_wndNo; }

private:
    EditorStateData& m_state;
    QCheckBox* m_wndRemember;
    QPushButton* m_wndYes = nullptr;
    QPushButton* m_wndNo = nullptr;
};
