// Feeds arbitrary bytes, as the save journal ".velquin-journal" of a saved
// project folder, to the recovery that runs at every open: its parser, the
// check of who wrote it for which folder, the check of every name, and the
// renames and deletions it carries out. The folder holds a project file,
// staged files a cut-short save leaves, and links that lead out of it to a
// folder beside it. The first byte's bit 0 puts this folder's own writer
// and folder lines before the rest (so that the entries are reached), bits
// 1-2 give the depth those lines name. Any crash, overflow or leak is a
// finding, and so is a change outside the folder, a journal left behind by
// a recovery that says it is done, or a journal handled without a word.
#include "FuzzSupport.h"
#include "app/core/CCorvaneApp.h"
#include "project/CProjectFileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writer and folder lines the program writes for `root`.
QByteArray ownerLines(const QString& root, int depth)
{
    struct stat st;
    if (::stat(QFile::encodeName(root).constData(), &st) != 0)
        abort();
    const QByteArray id = QSysInfo::machineUniqueId();
    const QByteArray machine = id.isEmpty() ? QByteArrayLiteral("-") : QUrl::toPercentEncoding(QString::fromLatin1(id));
    return "velquin-sync 2\nwriter " + machine + ' ' + QByteArray::number(qulonglong(::geteuid())) + "\nfolder " +
           QByteArray::number(qulonglong(st.st_dev)) + ' ' + QByteArray::number(qulonglong(st.st_ino)) + ' ' +
           QByteArray::number(depth) + '\n';
}

void link(const char* target, const QString& at)
{
    if (::symlink(target, QFile::encodeName(at).constData()) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    static int lines;
    lines = 0;
    theApp.SetOutputSink([](const QString&) { ++lines; });
    const QString scratch = fuzz::FreshFolder();
    const QString root = scratch + QStringLiteral("Demo/");
    const QString outside = scratch + QStringLiteral("outside/");
    fuzz::WriteFile(outside + QStringLiteral("victim"), "keep");
    fuzz::WriteFile(root + QStringLiteral("Demo.vz9"), "project");
    fuzz::WriteFile(root + QStringLiteral("Resource/Icons/a.bmp"), "old");
    fuzz::WriteFile(root + QStringLiteral("Resource/Icons/.velquin-stage-a.bmp"), "new");
    fuzz::WriteFile(root + QStringLiteral("Resource/Pages/PG0000"), "page");
    fuzz::WriteFile(root + QStringLiteral(".velquin-stage-Demo.vz9"), "project 2");
    link("../outside", root + QStringLiteral("link"));
    link("../../outside", root + QStringLiteral("Resource/out"));
    link("../../../outside/victim", root + QStringLiteral("Resource/Icons/b.bmp"));

    QByteArray journal = fuzz::Bytes(data + 1, size - 1);
    if (data[0] & 1)
        journal.prepend(ownerLines(root, (data[0] >> 1) & 3));
    fuzz::WriteFile(root + QStringLiteral(".velquin-journal"), journal);

    const bool done = CProjectFileSync::RecoverFolder(root);
    if (lines == 0)
        abort(); // a journal found is always reported
    if (done && QFileInfo(root + QStringLiteral(".velquin-journal")).exists())
        abort();
    if (fuzz::ReadFile(outside + QStringLiteral("victim")) != "keep" ||
        QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size() != 1)
        abort();
    const QStringList beside = QDir(scratch).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (beside != QStringList({QStringLiteral("Demo"), QStringLiteral("outside")}))
        abort();
    return 0;
}
