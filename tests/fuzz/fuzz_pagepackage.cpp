// Feeds arbitrary bytes to the page package reader. An input that begins
// "PK" is a package: it is opened, checked and extracted into a private
// folder, then imported; any other input is taken as the package's
// "page.xml" itself, so that the document reader and the import are
// reached without the archive around them. Whatever is imported must leave
// page files that read again, and nothing may appear outside the project
// and the import's private folder, which must be gone afterwards. Any
// crash, overflow, leak or runaway recursion is a finding.
#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "app/core/CCorvaneApp.h"
#include "canvas/PageFile.h"
#include "tree/CFileView.h"
#include "tree/CImExportPage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    // The import's private folder is made below the scratch folder.
    const QString tmp = folder + QStringLiteral("tmp");
    QDir().mkpath(tmp);
    const std::optional<QByteArray> tmpdir =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    qputenv("TMPDIR", QFile::encodeName(tmp));

    CProjectManager& p = fuzz::EmptyProject(theApp.m_projectManager, folder);
    if (!p.CreateProjectFolders())
        abort();
    p.m_nScreenWidth = 480;
    p.m_nScreenHeight = 272;
    CFileView view(QStringLiteral("Tree"));
    view.BuildDefaultTree();
    QTreeWidgetItem* pages = view.Root(NODE_PAGES_ROOT);
    const QString project = p.GetProjectDir();
    const QByteArray input = fuzz::Bytes(data, size);
    const QString package = folder + QStringLiteral("in.kbd");
    fuzz::WriteFile(package, input);

    {
        CImExportPage importer(&view);
        QTemporaryDir extracted;
        if (!extracted.isValid())
            abort();
        const QString into = extracted.path() + QStringLiteral("/");
        bool ready;
        if (input.startsWith("PK")) {
            ready = importer.ExtractPackage(package, into) != 0;
        } else {
            fuzz::WriteFile(into + QStringLiteral("page.xml"), input);
            ready = true;
        }
        if (ready)
            importer.ImportPackage(into, pages);
    }

    // Every page file the import wrote reads again.
    for (const QString& name : QDir(p.GetPagesDir()).entryList(QDir::Files)) {
        CWorkArea area;
        QString error;
        if (!LoadPageFile(p.GetPagesDir() + name, p.m_config.m_nProjectVersion, area, &error)) {
            fprintf(stderr, "%s\n", qPrintable(error));
            abort();
        }
    }
    // Outside the project only the input and the (empty) private folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(project) || path + QStringLiteral("/") == project || path == package || path == tmp)
            continue;
        fprintf(stderr, "unexpected file %s\n", qPrintable(path));
        abort();
    }
    p.Reset();
    // The temporary folder the process was started with, for the rest of it.
    if (tmpdir)
        qputenv("TMPDIR", *tmpdir);
    else
        qunsetenv("TMPDIR");
    return 0;
}
