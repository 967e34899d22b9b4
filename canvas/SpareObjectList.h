#pragma once
// The empty object lists that page files keep for compatibility: a count of
// 0 is written; on loading, any entry is an error, since no version of the
// program ever filled these lists and a filled one means a damaged file.
#include "fw/archive/CArchive.h"

inline void SerializeSpareList(CArchive& ar, const char* what)
{
    if (ar.IsStoring()) {
        ar.WriteCount(0);
        return;
    }
    const qint64 at = ar.Position();
    const quint32 count = ar.ReadCount(2);
    if (count != 0)
        ar.SetError(QStringLiteral("The %1 at offset %2 should be empty but holds %3 entries.")
                        .arg(QString::fromLatin1(what))
                        .arg(at)
                        .arg(count));
}
