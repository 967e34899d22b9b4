/*
 * Registers a program as the opener of file types for the current user, by writing freedesktop
 * files under the user's data and config folders. One part reads and edits the list of default
 * applications; the other writes the desktop entry and the MIME package that such a default refers
 * to. Each write goes through saveWhole, so a file is built in memory first and then replaced as a
 * whole. The writers do not start the system's update tools: RefreshDesktopDatabases does, and
 * sees only what was written before it is called.
 */
#include "fw/sys/DesktopAssociation.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/PlainFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace fw {

namespace {

const QString kDefaultSection = QStringLiteral("[Default Applications]");

QString withSlash(QString p)
{
    if (!p.endsWith('/'))
        p += '/';
    return p;
}

// mkpath also succeeds for a folder that is already there; when it fails, nothing is written.
bool saveWhole(const QString& path, const QByteArray& bytes)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && WriteFileAtomic(path, bytes);
}

// A desktop entry string value: backslash, line ends and tabs escaped.
QString desktopString(QString s)
{
    // Backslashes go first: later, this step would double the ones that the three replacements
    // below put in.
    s.replace('\\', QStringLiteral("\\\\"));
    s.replace('\n', QStringLiteral("\\n"));
    s.replace('\r', QStringLiteral("\\r"));
    s.replace('\t', QStringLiteral("\\t"));
    return s;
}

QString xmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

} // namespace

QString UserApplicationsFolder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("applications/");
}

QString UserMimeFolder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("mime/");
}

QString UserMimeAppsList()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
           QStringLiteral("mimeapps.list");
}

// Looks only in this user's list, so an empty result means that the list names nothing or cannot
// be opened. The first matching line decides, and of its ids the first that is not empty:
// "text/x=a.desktop;b.desktop;" gives "a.desktop".
QString DefaultApplicationFor(const QString& mimeType)
{
    QFile f(UserMimeAppsList());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QTextStream in(&f);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            inSection = line == kDefaultSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || line.left(eq).trimmed() != mimeType)
            continue;
        return line.mid(eq + 1).split(';', Qt::SkipEmptyParts).value(0).trimmed();
    }
    return QString();
}

// Copies the list line by line and changes only the entry of this type in the default section;
// comments, other types and other sections stay as they are. An empty `desktopId` removes the
// entry.
bool SetDefaultApplication(const QString& mimeType, const QString& desktopId)
{
    QStringList lines;
    QFile f(UserMimeAppsList());
    if (f.open(QIODevice::ReadOnly)) {
        QTextStream in(&f);
        while (!in.atEnd())
            lines << in.readLine();
        f.close();
    }
    QStringList out;
    bool inSection = false, written = false;
    const QString entry = mimeType + '=' + desktopId + ';';
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith('[')) {
            // The section ends here without an entry for the type, so the new one must go in
            // before the next header is copied, or it would belong to that section.
            if (inSection && !written && !desktopId.isEmpty()) {
                out << entry;
                written = true;
            }
            inSection = t == kDefaultSection;
            out << line;
            continue;
        }
        const qsizetype eq = t.indexOf('=');
        if (inSection && eq >= 0 && t.left(eq).trimmed() == mimeType) {
            // The first match is replaced in place; further ones are dropped, so one entry
            // remains.
            if (!written && !desktopId.isEmpty())
                out << entry;
            written = true;
            continue;
        }
        out << line;
    }
    if (!written && !desktopId.isEmpty()) {
        // The section is last (its entry goes at its end) or missing.
        if (!inSection)
            out << kDefaultSection;
        out << entry;
    }
    return saveWhole(UserMimeAppsList(), (out.join('\n') + '\n').toUtf8());
}

// This is only the quoting of the Exec argument. WriteDesktopEntry then escapes the result as a
// string value, which doubles the backslashes: a program "/a$b" becomes "/a\$b" here and "/a\\$b"
// in the file. Readers undo the two in reverse order.
QString DesktopExecForFile(const QString& program)
{
    // Inside the double quotes of an Exec argument, '"', '`', '$' and '\'
    // take a backslash; '%' is doubled as it starts a field code.
    QString quoted;
    for (QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    // The field code stays outside the quotes, where the launcher replaces it with the file to
    // open.
    return '"' + quoted + QStringLiteral("\" %f");
}

bool WriteDesktopEntry(const QString& desktopId, const QString& name, const QString& comment,
                       const QString& program, const QString& icon, const QStringList& mimeTypes)
{
    if (!IsPlainFileName(desktopId))
        return false;
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + desktopString(name) + '\n';
    text += QStringLiteral("Comment=") + desktopString(comment) + '\n';
    text += QStringLiteral("Exec=") + desktopString(DesktopExecForFile(program)) + '\n';
    if (!icon.isEmpty())
        text += QStringLiteral("Icon=") + desktopString(icon) + '\n';
    text += QStringLiteral("Terminal=false\n");
    // Kept out of the menus, yet still usable as a handler for the types below.
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("MimeType=") + mimeTypes.join(';') + QStringLiteral(";\n");
    return saveWhole(UserApplicationsFolder() + desktopId, text.toUtf8());
}

bool WriteMimePackage(const QString& packageName, const QString& mimeType, const QString& comment,
                      const QStringList& globs)
{
    // Tested with its ending, as the name the file gets.
    if (!IsPlainFileName(packageName + QStringLiteral(".xml")))
        return false;
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"") + xmlEscaped(mimeType) + QStringLiteral("\">\n");
    xml += QStringLiteral("    <comment>") + xmlEscaped(comment) + QStringLiteral("</comment>\n");
    for (const QString& g : globs)
        xml += QStringLiteral("    <glob pattern=\"") + xmlEscaped(g) + QStringLiteral("\"/>\n");
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return saveWhole(UserMimeFolder() + QStringLiteral("packages/") + packageName + QStringLiteral(".xml"),
                     xml.toUtf8());
}

void RefreshDesktopDatabases()
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // The tool is given the folder above "packages" and reads the packages from there. execute
    // waits for it to end; its result is not used, and a missing tool is passed over.
    if (!mime.isEmpty() && QDir(UserMimeFolder() + QStringLiteral("packages")).exists())
        QProcess::execute(mime, {UserMimeFolder()});
    const QString desktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!desktop.isEmpty() && QDir(UserApplicationsFolder()).exists())
        QProcess::execute(desktop, {QStringLiteral("-q"), UserApplicationsFolder()});
}

} // namespace fw
