#pragma once
// "Font Setting": the font pages on tabs, the module slots ("Font Config
// < 1 >"), the user fonts ("< 2 >") and, for models that render TrueType
// fonts, the TrueType slots ("< 3 >"). The pages change the project at
// once; closing reloads the user fonts' glyph data and has every open page
// drawn again. Escape and Close close it; Enter and Space act on the
// control that has the focus and never close the dialog.
#include <QDialog>

class CDlgFont;
class CDlgFontExt;
class CDlgFontExt3;
class CFontPage;
class QPushButton;
class QTabWidget;

class CDlgFontTab : public QDialog {
public:
    explicit CDlgFontTab(QWidget* parent = nullptr);

    // Builds the tabs and pages and shows page 0 (the constructor runs it).
    void OnInitDialog();
    // Shows the page of the current index.
    void LayoutPages();
    void OnTcnSelchangeTab(int index);
    // Closes with OK, reloads the user fonts' glyph data and asks the main
    // window to redraw every open page; once, however it is closed.
    void OnBnClickedClose();
    void RelabelControls();

    QTabWidget* Tabs() const { return m_wndTab; }
    QPushButton* CloseButton() const { return m_wndClose; }
    CDlgFont* FontPage() const { return m_pFont; }
    CDlgFontExt* ExtPage() const { return m_pFontExt; }
    // Null when the model renders no TrueType fonts.
    CDlgFontExt3* TrueTypePage() const { return m_pFontExt3; }

    int m_nCurrentPage = 0;

protected:
    // Escape and the close box close as Close does.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTabWidget* m_wndTab;
    QPushButton* m_wndClose;
    CDlgFont* m_pFont = nullptr;
    CDlgFontExt* m_pFontExt = nullptr;
    CDlgFontExt3* m_pFontExt3 = nullptr;
    bool m_bClosed = false;
};
