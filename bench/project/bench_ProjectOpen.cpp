// Opening a project of 200 pages and 2000 resource files through its
// working copy (copy of the saved folder, version peek, project file load),
// against `cp -r` of the same folder measured in the same run.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/files/FolderTree.h"
#include "fw/sys/ProgramFolder.h"
#include "page/ElementType.h"
#include "project/CProjectFileSync.h"
#include "project/CProjectManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace {

constexpr int kPages = 200;
constexpr int kResourceFiles = 2000;
constexpr int kElementsPerPage = 20;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The saved project "<folder>/Bench": pages with touch keys, resource files
// of 1 to 16 KB spread over the resource folders.
bool makeProject(CProjectManager& p, const QString& location)
{
    p.Reset();
    p.m_strLocation = location;
    p.m_strProjectName = QStringLiteral("Bench");
    p.m_strWorkFolderName = QStringLiteral("Bench_0.tmp");
    p.m_nScreenWidth = 800;
    p.m_nScreenHeight = 480;
    if (!p.CreateProjectFolders())
        return false;
    for (int i = 0; i < kPages; ++i) {
        p.NewPage();
        CWorkArea area;
        area.ResetPage();
        area.m_strPageName = QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'));
        for (int e = 0; e < kElementsPerPage; ++e) {
            auto* key = new CPageElement;
            key->m_elementType = kTypeTouchKey;
            key->m_rect = CRect(10 * e, 10, 10 * e + 30, 40);
            area.m_elementTable.GetElementList().append(key);
        }
        if (!StorePageFile(p.GetPagesDir() + area.m_strPageName, p.m_config.m_nProjectVersion, area))
            return false;
    }
    const QString folders[] = {p.GetIconsDir(), p.GetBkgImagesDir(), p.GetAnimationsDir(), p.GetUserBinDir()};
    std::mt19937 random(7);
    for (int i = 0; i < kResourceFiles; ++i) {
        QByteArray bytes(1024 * (1 + static_cast<int>(random() % 16)), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        QFile f(folders[i % 4] + QStringLiteral("R%1.bin").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    CProjectFileSync sync(&p);
    const bool ok = p.SaveProjectFile() && sync.SyncResourceTree(0);
    p.DeleteWorkingCopy();
    p.Reset();
    return ok;
}

// The saved project in a temporary folder, for one benchmark.
struct SavedProject {
    SavedProject()
    {
        // No keyboard pictures are looked for beside the benchmark.
        fw::SetProgramFolder(location);
        made = makeProject(theApp.m_projectManager, location);
    }
    ~SavedProject() { fw::SetProgramFolder(QString()); }
    QTemporaryDir tmp;
    QString location = tmp.path() + QLatin1Char('/');
    QString saved = location + QStringLiteral("Bench");
    bool made = false;
};

void BM_OpenProjectAgainstCopy(benchmark::State& state)
{
    SavedProject project;
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    CProjectManager& p = theApp.m_projectManager;
    const QString& location = project.location;
    const QString& saved = project.saved;
    double openTime = 0;
    double copyTime = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int opened = p.OpenWorkingCopy(saved + QStringLiteral("/Bench.vz9"));
        const auto end = Clock::now();
        if (!opened || p.GetPageList().size() != kPages) {
            state.SkipWithError("the project did not open");
            return;
        }
        state.SetIterationTime(seconds(start, end));
        openTime += seconds(start, end);
        p.DeleteWorkingCopy();
        p.Reset();

        const QString copy = location + QStringLiteral("copy");
        const auto copyStart = Clock::now();
        const int rc = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), saved, copy});
        copyTime += seconds(copyStart, Clock::now());
        QDir(copy).removeRecursively();
        if (rc != 0) {
            state.SkipWithError("cp -r failed");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = openTime / n * 1e3;
    state.counters["cp_r_ms"] = copyTime / n * 1e3;
    state.counters["ratio"] = openTime / copyTime;
}

// The folder copy alone, for the share of the open it takes.
void BM_FolderCopyOnly(benchmark::State& state)
{
    SavedProject project;
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        fw::CopyFolder(project.saved, project.location + "copy");
        state.SetIterationTime(seconds(start, Clock::now()));
        QDir(project.location + "copy").removeRecursively();
    }
}

} // namespace

BENCHMARK(BM_OpenProjectAgainstCopy)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderCopyOnly)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
