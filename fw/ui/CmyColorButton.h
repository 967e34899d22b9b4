#pragma once
// A colour button that asks for its colour through the standard colour
// dialog (through the dialog hook, so tests answer it).
#include <QColor>
#include <QToolButton>

class CmyColorButton : public QToolButton {
public:
    explicit CmyColorButton(QWidget* parent = nullptr);

    QColor GetColor() const { return m_color; }
    void SetColor(const QColor& color);
    // The colour dialog with the button's colour preselected; a confirmed
    // choice becomes the button's colour, a cancel leaves it.
    void OnShowColorPopup();

private:
    void paintSwatch();
    QColor m_color = Qt::black;
};
