#include "page/ResourceNames.h"

#include "page/CPageServices.h"
#include "fw/text/StrToL.h"

#include "fw/files/FolderListing.h"

#include <QFileInfo>

namespace {

int decimalAt(const QString& name, int from, int count) { return StrToL(QStringView(name).mid(from, count), 10); }

// Projects come from a case-insensitive file system: a name that is not
// there as written is looked for without regard to case.
bool fileExistsAnyCase(const QString& folder, const QString& fileName)
{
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
