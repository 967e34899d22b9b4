// Feeds arbitrary bytes, as "History.log" in the program folder, to the
// welcome page: the history is read, listed, a project added and removed
// again. The file must keep its 20 records of 536 units. Any crash,
// overflow or leak is a finding.
#include "FuzzSupport.h"
#include "app/CWelcome.h"
#include "fw/sys/ProgramFolder.h"

#include <QFileInfo>
#include <QListWidget>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    fw::SetProgramFolder(folder);
    fuzz::WriteFile(CWelcome::HistoryFilePath(), fuzz::Bytes(data, size));
    {
        CWelcome welcome;
        welcome.LoadHistory();
        welcome.OnInitDialog();
        if (welcome.HistoryList()->count() < 1 || welcome.HistoryList()->count() > CWelcome::kRecordCount)
            abort();
        const QString project = folder + QStringLiteral("Demo/Demo.vz9");
        fuzz::WriteFile(project, QByteArray());
        welcome.AddToHistory(project);
        if (welcome.RecordText(0) != project || QFileInfo(CWelcome::HistoryFilePath()).size() != CWelcome::kFileSize)
            abort();
        welcome.RemoveFromHistory(project);
        if (welcome.RecordText(0) == project)
            abort();
    }
    fw::SetProgramFolder(QString());
    return 0;
}
