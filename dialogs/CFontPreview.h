#pragma once
// The preview window of a font builder: one glyph cell of a CFontMaker,
// painted 1:1 at the window's top left (set bits white, clear bits black,
// the marked row red), the window as large as the cell.
#include <QImage>
#include <QWidget>

class CFontMaker;

class CFontPreview : public QWidget {
public:
    explicit CFontPreview(QWidget* parent = nullptr);

    // Places the window (and so the maker's cell, which is the size of the
    // window) at the rectangle.
    void SetCellRect(CFontMaker& maker, const QRect& rect);
    // Renders the code with the maker and shows it; markRow -1 marks none.
    void Show(CFontMaker& maker, unsigned code, int markRow = -1);
    // What the window shows, W x H.
    const QImage& Picture() const { return m_image; }
    // How many times the picture was drawn again.
    int DrawCount() const { return m_nDraws; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    int m_nDraws = 0;
};
