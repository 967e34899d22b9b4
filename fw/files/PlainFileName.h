#pragma once
// The one test of names that stored files hand over to be joined to a
// folder: a plain name stays inside the folder it is joined to.
#include <QString>
#include <QStringList>

namespace fw {

// True when the name is one entry of a folder: not empty, no "/", "\" or
// NUL, and neither "." nor "..".
bool IsPlainFileName(const QString& name);

// The reason a name read from `what` (a file, or an entry of one) is
// refused, for that file's error message: the name with a NUL shown as
// "\0".
QString NotPlainFileNameMessage(const QString& what, const QString& name);

// The entries of `folder` whose names are no valid UTF-8 (an archive's
// names in another code page), each as the program shows it, with a
// replacement character for each byte that does not read: such a name
// cannot be given back to the system, and no file under it can be opened.
// In listing order; empty for a folder that cannot be read.
QStringList NamesNotInUtf8(const QString& folder);

} // namespace fw
