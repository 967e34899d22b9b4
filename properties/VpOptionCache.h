#pragma once
// The VP option lists and VP lookups of the property grids, made once for
// each state of the project's VP table rather than at every show of an
// element: a project of many thousand VPs would otherwise sort, name and
// index every one of them each time an element is selected.
//
// A list of options is made for what a grid's VP cell holds before (its
// "None", or a list made here) and the VP list added; the result is shared
// by every cell that holds the same, and is made anew once the table, the
// address display mode or the texts the cell held change.
#include <QList>
#include <QString>

class CAddress;

namespace fw {
class CMFCPropertyGridProperty;
}

namespace vpoptions {

// Adds the VPs of a list of the project's VP table to the property's
// options: sorted by address, each once, in the form the project shows
// them (the area form in address display mode 1, else the record's name).
// Options the property holds stay where they are.
void AddVps(fw::CMFCPropertyGridProperty* property, const QList<CAddress*>& list);

// The first record of a list of the project's VP table whose name begins
// with the text's first 8 characters (compared exactly; in lower case for
// the graph list, as graph names are made); null when none or the text is
// empty.
const CAddress* Find(const QList<CAddress*>& list, const QString& text);

// CAddressTable::GetVpName of the project's table: the name of the record
// the text's address names in its kind's list; the text itself when there
// is none or it is a system register.
QString VpName(const QString& text);

} // namespace vpoptions
