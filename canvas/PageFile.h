#pragma once
// Page files ("Resource/Pages/PG%04d", "Resource/Global Pages/GPG%03d"):
// the work area's fields, its element table and its VP values in one
// archive with no header; the fields are gated on the version of the
// project the page belongs to, so a page file reads only with its project.
#include "canvas/CWorkArea.h"

#include <QByteArray>
#include <QString>

// Reads a page. On success the area holds the page and true is returned;
// on failure the area and the project are left as they were and `error`
// (when given) says what was wrong and where. What was read over without
// harm (bytes after the end of the page, entries in a list that should be
// empty) goes to `warnings`.
bool LoadPageBytes(const QByteArray& bytes, uint32_t version, CWorkArea& area, QString* error = nullptr,
                   QStringList* warnings = nullptr);
// The same from a file; its messages name the file by the project's saved
// path for it, and the warnings are printed as output lines.
bool LoadPageFile(const QString& path, uint32_t version, CWorkArea& area, QString* error = nullptr);

QByteArray StorePageBytes(CWorkArea& area, uint32_t version);
// Writes through a temporary file that replaces the old one only when
// complete.
bool StorePageFile(const QString& path, uint32_t version, CWorkArea& area, QString* error = nullptr);
// A fresh page of that page name, without elements, stored as above.
bool StoreEmptyPageFile(const QString& path, uint32_t version, const QString& pageName, QString* error = nullptr);
