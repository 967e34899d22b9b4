/*
 * Keeps a colour and its icon in step: a click runs the colour dialog, and an accepted choice goes
 * through SetColor, which redraws the swatch.
 */
#include "fw/ui/CmyColorButton.h"

#include "fw/ui/DialogHook.h"

#include <QColorDialog>
#include <QPixmap>

CmyColorButton::CmyColorButton(QWidget* parent) : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, [this] { OnShowColorPopup(); });
    // Shows the initial black before any SetColor.
    paintSwatch();
}

void CmyColorButton::SetColor(const QColor& color)
{
    m_color = color;
    paintSwatch();
}

void CmyColorButton::OnShowColorPopup()
{
    QColorDialog dialog(m_color);
    if (fw::DoModal(dialog) == IDOK)
        SetColor(dialog.currentColor());
    update();
}

void CmyColorButton::paintSwatch()
{
    QPixmap swatch(16, 16);
    swatch.fill(m_color);
    setIcon(QIcon(swatch));
}
