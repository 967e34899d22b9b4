// Feeds arbitrary bytes to the reader of the tree file "<name>.xml", with
// the open project in the scratch folder (so page nodes are checked against
// its pages folder). A tree that was read must store, and what it stores
// must come to read and store to the same bytes. Any crash, overflow, leak
// or runaway recursion is a finding.
#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "app/core/CCorvaneApp.h"
#include "tree/CFileView.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    // The tree reads the application's project.
    CProjectManager& p = fuzz::EmptyProject(theApp.m_projectManager, folder);
    // One page file, so that a node of page PG0000 is kept.
    fuzz::WriteFile(p.GetPagesDir() + QStringLiteral("PG0000"), QByteArray());

    const QString path = folder + QStringLiteral("Demo.xml");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    CFileView view(QStringLiteral("Tree"));
    view.ResetToEmptyProject();
    view.LoadTree(path);

    // A tree is repaired as it is read (missing roots added, registers
    // rebuilt under a "USR.BIN" node read), so the first stored tree may
    // read as more; from the second on, reading and storing change nothing.
    QByteArray stored;
    for (int round = 0; round < 3; ++round) {
        const QString file = folder + QStringLiteral("round%1.xml").arg(round);
        if (!view.SaveTree(file))
            abort();
        if (!QFile::exists(file))
            break; // an empty tree writes nothing
        const QByteArray bytes = fuzz::ReadFile(file);
        if (round == 2 && bytes != stored)
            abort();
        stored = bytes;
        view.LoadTree(file);
    }
    p.Reset();
    return 0;
}
