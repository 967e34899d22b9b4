/*
 * Ties project files to this program through three per-user records: a MIME package, a desktop
 * entry and the default application. m_strProgId names the files that registration writes, so
 * IsExtensionRegistered, which stores it, has to run before Register unless the caller sets the
 * member. Removal instead takes the name from the current default application.
 */
#include "app/core/CRegeditApp.h"

#include "fw/files/PlainFileName.h"
#include "fw/sys/DesktopAssociation.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kDesktopSuffix = QStringLiteral(".desktop");
const QString kDescription = QStringLiteral("Quorel Graphics Editor project file");
const QString kApplicationName = QStringLiteral("Quorel Velquin");
const QString kIconFile = QStringLiteral("velquin.png");

// A file already gone counts as removed, so a removal that stopped halfway can be repeated.
bool removeIfThere(const QString& path) { return !QFileInfo::exists(path) || QFile::remove(path); }
} // namespace

QString CRegeditApp::ProgIdFor(int releaseNumber) { return QStringLiteral("editor_v%1").arg(releaseNumber); }

QString CRegeditApp::MimeTypeFor(const QString& extension)
{
    if (extension == QLatin1String(".vz9") || extension == QLatin1String(".vzk"))
        return QStringLiteral("application/x-quorel-project");
    return QString();
}

bool CRegeditApp::IsExtensionRegistered(const QString& extension, const QString& progId)
{
    // Stored even when the extension is unknown and the answer is false.
    m_strProgId = progId;
    const QString type = MimeTypeFor(extension);
    if (type.isEmpty())
        return false;
    return fw::DefaultApplicationFor(type) == m_strProgId + kDesktopSuffix;
}

bool CRegeditApp::Register(const QString& extension, const QString& programPath)
{
    return RegisterExtension(extension, programPath);
}

bool CRegeditApp::UnRegisterExtension(const QString& extension)
{
    const QString type = MimeTypeFor(extension);
    if (extension.isEmpty() || type.isEmpty())
        return false;
    const QString desktopId = fw::DefaultApplicationFor(type);
    if (!desktopId.endsWith(kDesktopSuffix))
        return false;
    // For example, "editor_v12.desktop" leaves "editor_v12", which also names the XML package.
    const QString progId = desktopId.chopped(kDesktopSuffix.size());
    // The name comes from the user's file: it only ever names a file of
    // those two folders.
    if (!fw::IsPlainFileName(desktopId) || progId.isEmpty())
        return false;
    if (!removeIfThere(fw::UserApplicationsFolder() + desktopId))
        return false;
    if (!removeIfThere(fw::UserMimeFolder() + QStringLiteral("packages/") + progId + QStringLiteral(".xml")))
        return false;
    // Cleared last: the entry is the only source of the name, so after a failed removal above a
    // retry still finds the files.
    return fw::SetDefaultApplication(type, QString());
}

bool CRegeditApp::RegisterExtension(const QString& extension, const QString& programPath)
{
    const QString type = MimeTypeFor(extension);
    if (extension.isEmpty() || programPath.isEmpty() || type.isEmpty() || !fw::IsPlainFileName(m_strProgId))
        return false;
    // The result is ignored because false also means that there was no association to remove.
    UnRegisterExtension(extension);
    if (!fw::WriteMimePackage(m_strProgId, type, kDescription, {QStringLiteral("*.vz9"), QStringLiteral("*.vzk")}))
        return false;
    const QString icon = QFileInfo(programPath).absolutePath() + '/' + kIconFile;
    if (!fw::WriteDesktopEntry(m_strProgId + kDesktopSuffix, kApplicationName, kDescription, programPath,
                               QFileInfo::exists(icon) ? icon : QString(), {type}))
        return false;
    // Set after both files are written, so a failed write returns before the default names this
    // entry.
    if (!fw::SetDefaultApplication(type, m_strProgId + kDesktopSuffix))
        return false;
    fw::RefreshDesktopDatabases();
    return true;
}
