#pragma once
// The project-file association in its freedesktop form: a shared-mime-info
// type for project files, a desktop entry named after the ProgID that opens
// them with this program, and the user's default application for the type.
//   extension key, naming the ProgID  -> the type's default application in
//                                       "mimeapps.list": "<ProgID>.desktop"
//   ProgID key with its open command  -> "<ProgID>.desktop"
//   the file type itself              -> "mime/packages/<ProgID>.xml"
#include <QString>

class CRegeditApp {
public:
    // "editor_v%d" of the release number.
    static QString ProgIdFor(int releaseNumber);
    // The type of project files ".vz9" and ".vzk".
    static QString MimeTypeFor(const QString& extension);

    // True when the extension's type has "<progId>.desktop" as its default
    // application (case-sensitive). Stores the ProgID in m_strProgId.
    bool IsExtensionRegistered(const QString& extension, const QString& progId);
    bool Register(const QString& extension, const QString& programPath);
    // Removes what is there, then writes the type, the desktop entry that
    // runs `programPath` on a file, and the default application.
    bool RegisterExtension(const QString& extension, const QString& programPath);
    // Removes the desktop entry and type of the ProgID that the extension's
    // type names, then the default application entry.
    bool UnRegisterExtension(const QString& extension);

    QString m_strProgId;
};
