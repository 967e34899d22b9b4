#pragma once
// "Alloc Bitmap VP" and "Alloc Graph VP": the size of a bitmap VP (width
// and height) and the width of a graph VP, each at least 8 and at most the
// project's screen size. A refused Ok shows its messages (for the bitmap:
// the height's first) and leaves the dialog open.
#include <QDialog>

class QSpinBox;

class CDlgAllocImage : public QDialog {
public:
    explicit CDlgAllocImage(QWidget* parent = nullptr);

    void OnOk();

    QSpinBox* WidthSpin() const { return m_wndWidth; }
    QSpinBox* HeightSpin() const { return m_wndHeight; }

    int m_nWidth = 10;
    int m_nHeight = 10;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSpinBox* m_wndWidth;
    QSpinBox* m_wndHeight;
};

class CDlgGraphAlloc : public QDialog {
public:
    explicit CDlgGraphAlloc(QWidget* parent = nullptr);

    void OnOk();

    QSpinBox* WidthSpin() const { return m_wndWidth; }

    int m_nWidth = 20;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSpinBox* m_wndWidth;
};
