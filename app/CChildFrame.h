#pragma once
// The frame of one open page inside the main window: sized to the module's
// screen, it keeps the main window's zoom display and element filter in
// step with the active page.
#include <QMdiSubWindow>

class CMainFrame;
namespace fw {
class CCmdTarget;
}

// What a page view offers its frame.
class CPageViewLink {
public:
    virtual ~CPageViewLink() = default;
    // Makes the view's page the current page; false when it holds none.
    virtual bool MakeCurrentPage() = 0;
    // The view's document, as a link of the command chain, or null.
    virtual fw::CCmdTarget* GetDocumentTarget() { return nullptr; }
    // The frame is closing: the view's document writes its page; false
    // when it could not, and the frame then stays open.
    virtual bool PreCloseFrame() { return true; }
};

class CChildFrame : public QMdiSubWindow {
public:
    // `screenSize` is the open project's screen size.
    CChildFrame(QWidget* view, QSize screenSize, CMainFrame* mainFrame);

    // The frame's size for a screen of that size, frame included.
    static QSize FrameSizeFor(QSize screenSize);

    // The frame became the active page window.
    void OnChildActivate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshMainFrame();
    CMainFrame* m_pMainFrame;
};
