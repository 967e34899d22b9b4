#pragma once
// The page view: a scroll view on grey that holds the page canvas centred
// in itself, takes the page's keyboard shortcuts, and makes its page the
// current page when it gets the focus.
#include "app/CChildFrame.h"
#include "fw/ui/CommandRouting.h"

#include <QScrollArea>

#include <memory>

class CorvaneDoc;
class CWorkAreaWnd;
class QKeyEvent;

class CorvaneView : public QScrollArea, public CPageViewLink, public fw::CCmdTarget {
public:
    // The view takes the document.
    explicit CorvaneView(std::unique_ptr<CorvaneDoc> document, QWidget* parent = nullptr);
    ~CorvaneView() override;

    CorvaneDoc* GetDocument() const { return m_document.get(); }
    CWorkAreaWnd* Canvas() const { return m_canvas; }

    // Attaches the work area to its canvas at the main window's zoom and
    // writes the page file again.
    void OnInitialUpdate();
    // The page's keys; true when the key was taken.
    bool PreTranslateKey(QKeyEvent* key);
    // The canvas or the view got the focus.
    void OnSetFocus();
    // The canvas's size changed: the scrollable content follows.
    void PlaceCanvas(const QSize& canvas);
    void UpdateFrameTitle();
    void CloseFrame();

    // CPageViewLink
    bool MakeCurrentPage() override;
    fw::CCmdTarget* GetDocumentTarget() override;
    bool PreCloseFrame() override;

    int m_bInitialized = 0;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<CorvaneDoc> m_document;
    QWidget* m_container;
    CWorkAreaWnd* m_canvas;
};

// Opens the page file as a page document in a page window of the main
// window (or, without one, in a view of its own that the caller shows);
// null with why in `error` when the file cannot be read.
CorvaneView* OpenPageDocumentFile(const QString& path, QString* error = nullptr);
// The view of the first open page document of that title, or null.
CorvaneView* FindPageView(const QString& title);
