#include "page/ResourceNames.h"

#include "page/CPageServices.h"
#include "fw/text/StrToL.h"

#include "fw/files/FolderListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <time.h>

namespace {

int decimalAt(const QString& name, int from, int count) { return StrToL(QStringView(name).mid(from, count), 10); }

QString upperUnits(const QString& name)
{
    QString upper = name;
    for (QChar& c : upper)
        c = QChar(QChar::toUpper(c.unicode()));
    return upper;
}

bool operator<(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The names of one folder, each unit upper-cased, as the folder stood at
// its last change. Most names a compile asks for are not there at all (an
// element's "None" icon), and listing and ordering the output folder for
// each cost more than compiling the element.
struct FolderNames {
    QString folder;
    bool trusted = false;
    struct stat status {};
    QSet<QString> upper;

    bool Contains(const QString& fileName)
    {
        struct stat now {};
        if (stat(QFile::encodeName(folder).constData(), &now) != 0)
            return false;
        if (!trusted || now.st_dev != status.st_dev || now.st_ino != status.st_ino ||
            !(now.st_mtim == status.st_mtim) || !(now.st_ctim == status.st_ctim)) {
            // A change within the clock tick of the listing could leave the
            // folder's times as they are: such a listing is used once only.
            timespec before {};
            clock_gettime(CLOCK_REALTIME_COARSE, &before);
            stat(QFile::encodeName(folder).constData(), &status);
            upper.clear();
            const QDir::Filters all = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::Files | QDir::Dirs;
            for (const QString& name : QDir(folder).entryList(all, QDir::Unsorted))
                upper.insert(upperUnits(name));
            trusted = status.st_mtim < before && status.st_ctim < before;
        }
        return upper.contains(upperUnits(fileName));
    }
};

// Projects come from a case-insensitive file system: a name that is not
// there as written is looked for without regard to case.
bool fileExistsAnyCase(const QString& folder, const QString& fileName)
{
    const QFileInfo asWritten(folder + (folder.endsWith(u'/') ? QString() : QStringLiteral("/")) + fileName);
    if (asWritten.exists())
        return asWritten.isFile();
    // Per thread, so that compiles and paints on other threads never share it.
    thread_local FolderNames names;
    if (names.folder != folder) {
        names.folder = folder;
        names.trusted = false;
    }
    if (!names.Contains(fileName))
        return false;
    bool found = false;
    const QString path = fw::ResolvePath(folder, fileName, &found);
    return found && QFileInfo(path).isFile();
}

} // namespace

int CompiledFileExists(QString name)
{
    const QString folder = PageServices().GetModuleOutputDir();
    if (folder.isEmpty())
        return 0;
    return fileExistsAnyCase(folder, name.left(6) + QStringLiteral(".bin")) ? 1 : 0;
}

namespace {

// The number at `from` of a name of six characters or more whose compiled
// file exists; `fallback` otherwise.
int numberIfCompiled(const QString& name, int from, int count, int fallback)
{
    if (name.size() < 6)
        return fallback;
    const int id = decimalAt(name, from, count);
    return CompiledFileExists(name) ? id : fallback;
}

} // namespace

int ImageIdFromName(QString name) { return numberIfCompiled(name, 2, 4, -1); }

int IconIdFromName(QString name)
{
    const bool library = name.left(3).toUpper() == QLatin1String("LDI");
    return library ? numberIfCompiled(name, 3, 4, -1) : numberIfCompiled(name, 2, 4, -1);
}

int LibraryIconIdFromName(QString name)
{
    if (name.size() <= 5)
        return -1;
    return decimalAt(name, 3, 4);
}

int IconLibraryIdFromName(QString name) { return numberIfCompiled(name, 3, 3, 0); }

int AnimationIdFromName(QString name) { return numberIfCompiled(name, 3, 3, -1); }

int HexIdFromName(QString name)
{
    if (name.size() <= 7)
        return -1;
    return StrToL(QStringView(name).left(8), 16);
}

QString FileTitleFromPath(QString path)
{
    const qsizetype slash = std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
    const QString fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf('.');
    return dot < 0 ? QString() : fileName.left(dot);
}
