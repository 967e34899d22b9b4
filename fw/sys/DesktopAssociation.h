#pragma once
// The freedesktop pieces of a file-type association in the user's own
// folders: the shared-mime-info package that names the type by its file
// name patterns, the desktop entry that opens such files, and the user's
// default application for the type in "mimeapps.list".
#include <QString>
#include <QStringList>

namespace fw {

// "$XDG_DATA_HOME/applications/", "$XDG_DATA_HOME/mime/",
// "$XDG_CONFIG_HOME/mimeapps.list".
QString UserApplicationsFolder();
QString UserMimeFolder();
QString UserMimeAppsList();

// The first desktop entry that "mimeapps.list" names as the default
// application of the type, empty when none.
QString DefaultApplicationFor(const QString& mimeType);
// Makes `desktopId` the default application of the type; an empty id
// removes the type's entry. The other lines of the file stay as they are.
bool SetDefaultApplication(const QString& mimeType, const QString& desktopId);

// A desktop entry's Exec field that runs `program` on one file.
QString DesktopExecForFile(const QString& program);

// Writes "<applications>/<desktopId>", replacing it whole.
bool WriteDesktopEntry(const QString& desktopId, const QString& name, const QString& comment,
                       const QString& program, const QString& icon, const QStringList& mimeTypes);
// Writes "<mime>/packages/<packageName>.xml" defining the type.
bool WriteMimePackage(const QString& packageName, const QString& mimeType, const QString& comment,
                      const QStringList& globs);

// Runs update-mime-database and update-desktop-database on the user's
// folders when they are installed; quietly does nothing otherwise.
void RefreshDesktopDatabases();

} // namespace fw
