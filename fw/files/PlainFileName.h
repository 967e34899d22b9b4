#pragma once
// The one test of names that stored files hand over to be joined to a
// folder: a plain name stays inside the folder it is joined to.
#include <QString>

namespace fw {

// True when the name is one entry of a folder: not empty, no "/", "\" or
// NUL, and neither "." nor "..".
bool IsPlainFileName(const QString& name);

// The reason a name read from `what` (a file, or an entry of one) is
// refused, for that file's error message: the name with a NUL shown as
// "\0".
QString NotPlainFileNameMessage(const QString& what, const QString& name);

} // namespace fw
