#include "fw/sys/ProgramFolder.h"

#include "fw/sys/Profile.h"

#include "fw/files/FileGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <mutex>

namespace fw {

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QString withSlash(QString path)
{
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

// The install layout, relative to the installation prefix (the folder
// above "bin"); the install rules use the same names.
QString installedFolder(const char* relative)
{
    return withSlash(QDir::cleanPath(ProgramFolder() + QStringLiteral("../") + QLatin1String(relative)));
}
} // namespace

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    return withSlash(QDir(dir).absolutePath());
}

void SetProgramFolder(const QString& folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

bool IsInstalledProgram()
{
    return ProgramFolder().endsWith(QLatin1String("/bin/")) &&
           QFileInfo(installedFolder(VELQUIN_INSTALL_DATA_DIR)).isDir();
}

QString ProgramDataFolder()
{
    return IsInstalledProgram() ? installedFolder(VELQUIN_INSTALL_DATA_DIR) : ProgramFolder();
}

QString ProgramLibraryFolder()
{
    return IsInstalledProgram() ? installedFolder(VELQUIN_INSTALL_LIBRARY_DIR) : ProgramFolder();
}

QString UserConfigFolder()
{
    // Named from the profile's organization and application rather than
    // from QCoreApplication's, so that it does not depend on whether they
    // were set yet.
    const QString folder = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
                           QLatin1String(kProfileCompany) + '/' + QLatin1String(kProfileApplication) + '/';
    QDir().mkpath(folder);
    // Writes of this program that a kill cut short left temporary files
    // here: they go at the folder's first use by this program.
    static std::mutex lock;
    static QSet<QString> swept;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (swept.contains(folder))
            return folder;
        swept.insert(folder);
    }
    SweepAbandonedEntries(folder);
    return folder;
}

} // namespace fw
