#pragma once
// What a property grid shows, as lines a test compares with the lines it
// expects: one per group and cell in grid order, indented by depth, with
// the value and the options ("name = value [a|b]"); hidden cells are
// marked "(hidden)", disabled ones "(off)".
#include "fw/ui/PropertyGrid.h"

#include <QStringList>

#include <functional>

namespace testsupport {

inline QStringList GridLayout(const fw::CMFCPropertyGridCtrl& grid, bool states = false)
{
    QStringList out;
    std::function<void(const fw::CMFCPropertyGridProperty*, int)> walk = [&](const fw::CMFCPropertyGridProperty* p,
                                                                              int depth) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + p->GetName();
        if (!p->IsGroup())
            line += QStringLiteral(" = ") + p->FormatProperty();
        if (p->GetOptionCount() > 0)
            line += QStringLiteral(" [") + p->GetOptions().join(QStringLiteral("|")) + QStringLiteral("]");
        if (states && !p->IsVisible())
            line += QStringLiteral(" (hidden)");
        if (states && !p->IsEnabled())
            line += QStringLiteral(" (off)");
        out << line;
        for (int i = 0; i < p->GetSubItemsCount(); ++i)
            walk(p->GetSubItem(i), depth + 1);
    };
    for (int i = 0; i < grid.GetPropertyCount(); ++i)
        walk(grid.GetProperty(i), 0);
    return out;
}

} // namespace testsupport
