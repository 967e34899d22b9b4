/*
 * Passes the request to the element and returns its icon number unchanged.
 */
#include "build/CProjectPressIcons.h"

#include "page/CPageElement.h"

int CProjectPressIcons::MakePressIcon(const CPageElement& element, const QString& icon)
{
    return element.GetPressIconId(icon);
}
