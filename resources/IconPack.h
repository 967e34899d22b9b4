#pragma once
// The icon pack "ICO000.bin": the project's compiled icon files
// "DI%04d.bin" of the module output folder joined into the compiled
// icon-library layout (see ClibIconTable.h) with library identifier 0, so
// that the module finds the project's icons as library ICO000.
#include <QMap>
#include <QString>

// The icon files of the folder ("DI*", letters in any case, no folders) by
// the number in characters 3 to 6 of their name (a later file of one number
// replaces the earlier); the largest number, 0 when there is none.
int ScanIconFiles(const QString& folder, QMap<int, QString>& files);

// Packs the folder's icon files into "ICO000.bin" there: entry n describes
// DI n (data format 0, width and height from the icon's big-endian header,
// everything after the 6-byte header as its data). The pack is written
// whole first; only then are the packed icon files deleted. Packing stops
// at an icon file that cannot be read (it and the files after it stay as
// they are and keep zero entries). 1 when written, 0 when the pack could
// not be written (every icon file then stays).
int BuildIconLibraryBin(const QString& folder);
