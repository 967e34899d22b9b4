#pragma once
// Numbers read out of resource names ("DI%04d", "DP%04d", "LDI%04d",
// "ICO%03d", "ANI%03d"), with a test that the compiled file of the name is
// in the module output folder; and the title of a file path.
#include <QString>

// 1 when the module output folder holds the first six characters of the
// name + ".bin", else 0.
int CompiledFileExists(QString name);
// Characters 2-5 of a "DI"/"DP" name; -1 when 5 characters or fewer or the
// compiled file is missing.
int ImageIdFromName(QString name);
// Characters 3-6 of an "LDI" name (letters compared in upper case), else
// characters 2-5; -1 when 5 characters or fewer or the file is missing.
int IconIdFromName(QString name);
// Characters 3-6; -1 when 5 characters or fewer. No file test.
int LibraryIconIdFromName(QString name);
// Characters 3-5 of an "ICO" name; 0 when shorter than 6 or the file is
// missing.
int IconLibraryIdFromName(QString name);
// Characters 3-5 of an "ANI" name; -1 when 5 characters or fewer or the
// file is missing.
int AnimationIdFromName(QString name);
// The first eight characters read as a hexadecimal number ("0x" allowed);
// -1 when 7 characters or fewer. For VP address texts.
int HexIdFromName(QString name);

// The file name without folder and extension; empty when the name has no
// ".". Both "\" and "/" end a folder.
QString FileTitleFromPath(QString path);

// The pixel limit of one icon is IconPixelLimit of resources/CResourceHost.h.
