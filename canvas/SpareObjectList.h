#pragma once
// The empty object lists that page files keep for compatibility: a count of
// 0 is written. No version of the program ever filled them; a filled one is
// read over object by object (a warning names it and its offset), so that
// only what cannot be read at all refuses the page.
#include "app/core/TextTable.h"
#include "fw/archive/CArchive.h"

#include <memory>

// `what`: the list's name among the output messages.
inline void SerializeSpareList(CArchive& ar, int what)
{
    if (ar.IsStoring()) {
        ar.WriteCount(0);
        return;
    }
    const qint64 at = ar.Position();
    // An object takes at least its two-byte tag.
    const quint32 count = ar.ReadCount(2);
    if (count == 0 || ar.HasError())
        return;
    for (quint32 i = 0; i < count && ar.IsOk(); ++i)
        std::unique_ptr<CObject>(ar.ReadObject());
    if (ar.IsOk())
        ar.AddWarning(OutputTextOf(OutputText::SpareListNotEmpty,
                                   {UiTexts().Output(what), QString::number(at), QString::number(count)}));
}
