// The build steps of a project of 200 pages on a 1024 x 600 screen, each
// page with a background picture of its own and 20 elements:
//  - BM_CompileAgainstPictures: the whole compile a user waits for after F7
//    (every step, the new output made durable and put in place) beside
//    converting the same 200 pictures alone on the same cores, written and
//    made durable in one flush, in the same run. The last output's
//    deletion runs on a thread after the compile; its time is given apart.
//    Goal: at most 1.25 times.
//  - BM_BuildStepsAgainstPictures: the steps (page pictures converted,
//    pages compiled from their files, unused pictures deleted, PAGES.BIN
//    written) beside converting the same 200 pictures alone, through the
//    same conversion, in the same run. Goal: at most 1.5 times.
//  - BM_BuildStepsAllCoresAgainstOne: the same steps with the pictures
//    converted on every core beside the same steps on one core.
// Argument 0: the plain conversion; 1: the background optimisation (gamma
// and dithering); 2 (the compile only): the plain conversion of the same
// pictures stored as 16-bit bitmaps.
#include "bench/BenchBitmap.h"
#include "bench/BenchEmptyProject.h"
#include "bench/BenchReport.h"

#include "app/CMainFrame.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/WholeFolder.h"
#include "fw/sys/ProgramFolder.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "page/CPageElement.h"
#include "project/CProjectManager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 200;
constexpr int kWidth = 1024;
constexpr int kHeight = 600;
const int kKinds[] = {100, 101, 102, 103, 106, 120, 121, 123, 125, 126};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A 24-bit picture with gradients and noise, different for every page.
QByteArray pictureBytes(int seed)
{
    const int rowBytes = benchbitmap::RowBytes(kWidth);
    QByteArray b = benchbitmap::Blank24BitBmp(kWidth, kHeight);
    auto* p = reinterpret_cast<uchar*>(b.data());
    quint32 noise = quint32(seed) * 7919u + 1u;
    for (int r = 0; r < kHeight; ++r) {
        uchar* row = p + 54 + rowBytes * r;
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int(noise >> 16 & 15) - 8;
            row[x * 3 + 0] = uchar((x * 255 / (kWidth - 1) + n + seed) & 255);
            row[x * 3 + 1] = uchar((r * 255 / (kHeight - 1) + seed * 3) & 255);
            row[x * 3 + 2] = uchar(((x + r) * 97 / 8 + seed) & 255);
        }
    }
    return b;
}

// The same picture as a 16-bit bitmap of 5-6-5 bit fields after a 40-byte
// header, bottom-up.
QByteArray sixteenBitPictureBytes(int seed)
{
    const QByteArray wide = pictureBytes(seed);
    const int wideRow = benchbitmap::RowBytes(kWidth);
    const int rowBytes = benchbitmap::RowBytes(kWidth, 16);
    QByteArray b = benchbitmap::Blank16BitBmp565(kWidth, kHeight);
    auto* p = reinterpret_cast<uchar*>(b.data());
    const auto* in = reinterpret_cast<const uchar*>(wide.constData()) + 54;
    for (int r = 0; r < kHeight; ++r)
        for (int x = 0; x < kWidth; ++x) {
            const uchar* px = in + wideRow * r + x * 3;
            const quint16 v = quint16((px[2] >> 3) << 11 | (px[1] >> 2) << 5 | px[0] >> 3);
            qToLittleEndian<quint16>(v, p + 66 + rowBytes * r + x * 2);
        }
    return b;
}

// The project, made once for the program.
struct Project {
    QTemporaryDir dir;
    bool ok = false;
    CProjectManager& p = theApp.m_projectManager;

    Project()
    {
        theApp.SetOutputSink([](const QString&) {});
        if (!benchproject::CreateEmptyProject(p, dir.path() + QLatin1Char('/')))
            return;
        p.m_nScreenWidth = kWidth;
        p.m_nScreenHeight = kHeight;
        const QString source = dir.path() + QStringLiteral("/source.bmp");
        for (int i = 0; i < kPages; ++i) {
            QFile f(source);
            if (!f.open(QIODevice::WriteOnly) || f.write(pictureBytes(i)) <= 0)
                return;
            f.close();
            if (p.AddBkgImage(source) < 0 || p.NewPage() < 0)
                return;
            CWorkArea area;
            area.ResetPage();
            area.m_strBkgImage = p.GetBkgImageList().back()->GetName();
            for (int k = 0; k < 20; ++k) {
                auto* e = new CPageElement;
                e->m_elementType = kKinds[k % std::size(kKinds)];
                e->m_elementID = k;
                e->m_rect = {k % 10 * 100, k / 10 * 100, k % 10 * 100 + 90, k / 10 * 100 + 60};
                e->m_strAddress = QStringLiteral("0x%1").arg(0x80000 + 2 * k, 6, 16, QLatin1Char('0'));
                e->m_strTitle = QStringLiteral("text %1").arg(k);
                area.m_elementTable.GetElementList().append(e);
            }
            const QString key = p.GetPageList().back()->GetFileName();
            if (!StorePageFile(p.GetPagesDir() + key, p.m_config.m_nProjectVersion, area))
                return;
        }
        ok = true;
    }
    ~Project()
    {
        theApp.SetOutputSink({});
        p.DeleteWorkingCopy();
        p.Reset();
    }
    void setOptimisation(int on) { p.m_config.m_nBackOptimization = on; }
    // Each page's picture file written again as a 16-bit or a 24-bit bitmap.
    bool storePictures(bool sixteenBits)
    {
        const QList<CUnit*>& list = p.GetBkgImageList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            QFile f(p.GetBkgImagesDir() + list[i]->GetFileName() + QStringLiteral(".bmp"));
            if (!f.open(QIODevice::WriteOnly) ||
                f.write(sixteenBits ? sixteenBitPictureBytes(int(i)) : pictureBytes(int(i))) <= 0)
                return false;
        }
        return true;
    }
    void emptyOutput() { p.EmptyFolder(p.GetModuleOutputDir()); }
    // The seconds of the last buildSteps' phases.
    double picturesPhase = 0, pagesPhase = 0, restPhase = 0;
    // The steps of the compile that work on pages and their pictures.
    bool buildSteps()
    {
        const auto a = Clock::now();
        bool done = p.m_bkgImageTable.CompilePictures();
        const auto b = Clock::now();
        done = p.CompilePages() && done;
        done = p.CompileGlobalPages() && done;
        const auto c = Clock::now();
        done = p.DeleteUnreferencedBkgBins() && done;
        p.m_iconPressList.clear();
        done = p.WritePagesBin() && done;
        const auto d = Clock::now();
        picturesPhase = seconds(a, b);
        pagesPhase = seconds(b, c);
        restPhase = seconds(c, d);
        return done;
    }
};

Project& project()
{
    static Project project;
    return project;
}

void BM_BuildStepsAgainstPictures(benchmark::State& state)
{
    Project& f = project();
    if (!f.ok) {
        state.SkipWithError("the project could not be made");
        return;
    }
    f.setOptimisation(int(state.range(0)));
    CImagesTable::SetConversionThreads(0);
    double steps = 0;
    double pictures = 0;
    double phases[3] = {};
    for (auto _ : state) {
        f.emptyOutput();
        const auto a = Clock::now();
        const bool built = f.buildSteps();
        const auto b = Clock::now();
        f.emptyOutput();
        const auto c = Clock::now();
        const bool converted = f.p.m_bkgImageTable.CompilePictures();
        const auto d = Clock::now();
        if (!built || !converted) {
            state.SkipWithError("a step failed");
            return;
        }
        steps += seconds(a, b);
        pictures += seconds(c, d);
        phases[0] += f.picturesPhase;
        phases[1] += f.pagesPhase;
        phases[2] += f.restPhase;
        state.SetIterationTime(seconds(a, b));
    }
    const double n = double(state.iterations());
    state.counters["of_which_pictures_ms"] = phases[0] / n * 1e3;
    state.counters["of_which_pages_ms"] = phases[1] / n * 1e3;
    state.counters["of_which_rest_ms"] = phases[2] / n * 1e3;
    state.counters["threads"] = CImagesTable::ConversionThreads();
    state.counters["steps_ms"] = steps / n * 1e3;
    state.counters["pictures_alone_ms"] = pictures / n * 1e3;
    state.counters["ratio"] = steps / pictures;
}
BENCHMARK(BM_BuildStepsAgainstPictures)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BuildStepsAllCoresAgainstOne(benchmark::State& state)
{
    Project& f = project();
    if (!f.ok) {
        state.SkipWithError("the project could not be made");
        return;
    }
    f.setOptimisation(int(state.range(0)));
    double all = 0;
    double one = 0;
    for (auto _ : state) {
        CImagesTable::SetConversionThreads(0);
        f.emptyOutput();
        const auto a = Clock::now();
        const bool builtAll = f.buildSteps();
        const auto b = Clock::now();
        CImagesTable::SetConversionThreads(1);
        f.emptyOutput();
        const auto c = Clock::now();
        const bool builtOne = f.buildSteps();
        const auto d = Clock::now();
        if (!builtAll || !builtOne) {
            state.SkipWithError("a step failed");
            return;
        }
        all += seconds(a, b);
        one += seconds(c, d);
        state.SetIterationTime(seconds(a, b));
    }
    CImagesTable::SetConversionThreads(0);
    const double n = double(state.iterations());
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["all_cores_ms"] = all / n * 1e3;
    state.counters["one_core_ms"] = one / n * 1e3;
    state.counters["speedup"] = one / all;
}
BENCHMARK(BM_BuildStepsAllCoresAgainstOne)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

void BM_CompileAgainstPictures(benchmark::State& state)
{
    Project& f = project();
    if (!f.ok) {
        state.SkipWithError("the project could not be made");
        return;
    }
    // Argument 2: the plain conversion of the same pictures stored as 16-bit
    // bitmaps (5-6-5).
    const bool sixteenBits = state.range(0) == 2;
    f.setOptimisation(sixteenBits ? 0 : int(state.range(0)));
    if (!f.storePictures(sixteenBits)) {
        state.SkipWithError("the pictures could not be written");
        return;
    }
    CImagesTable::SetConversionThreads(0);
    // The program's font files, as the build lays them out.
    fw::SetProgramFolder(QStringLiteral(VELQUIN_BIN_DIR "/"));
    EditorStateData& settings = theApp.m_editorState;
    settings.m_bSaveBeforeCompile = 0;
    settings.m_bOpenOutputFolder = 0;
    settings.m_bOutputImageFile = 0;
    settings.m_bCompileOrphanBackgrounds = 0;
    CMainFrame frame;
    // Each step's end, for the phases.
    using Step = CMainFrame::CompileStep;
    std::map<Step, double> stepSeconds;
    Clock::time_point last;
    frame.m_compileFaultHook = [&](Step step) {
        const auto now = Clock::now();
        stepSeconds[step] += seconds(last, now);
        last = now;
        return false;
    };
    // A first compile leaves an output to be replaced, as every later F7 has.
    QString lastError;
    theApp.SetOutputSink([&](const QString& line) {
        if (line.contains(QLatin1String("ERROR")))
            lastError = line;
    });
    frame.OnCompile();
    fw::WaitForFoldersDeleted();
    stepSeconds.clear();

    const QString reference = f.dir.path() + QStringLiteral("/reference/");
    benchreport::Pair pair;
    double removal = 0;
    double referencePictures = 0;
    // F7, its last output's removal apart; true when it compiled.
    const auto compile = [&](benchreport::Lap& lap) {
        benchreport::Stopwatch watch;
        last = Clock::now();
        frame.OnCompile();
        lap = watch.Next();
        const bool compiled = frame.m_lastFailedStep == Step::Count;
        fw::WaitForFoldersDeleted();
        removal += watch.Next().wall;
        return compiled;
    };
    // The same pictures converted into a folder of their own, their files
    // made durable in one flush.
    const auto convertAlone = [&](benchreport::Lap& lap) {
        QDir().mkpath(reference);
        f.p.SetOutputBuildFolder(reference);
        benchreport::Stopwatch watch;
        bool converted = false;
        {
            fw::DeferDurabilityBelow once(reference);
            converted = f.p.m_bkgImageTable.CompilePictures();
            const benchreport::Lap conversion = watch.Next();
            referencePictures += conversion.wall;
            converted = fw::SyncFolderTree(reference) && converted;
            const benchreport::Lap flush = watch.Next();
            lap = benchreport::Lap{conversion.wall + flush.wall, conversion.cpu + flush.cpu};
        }
        f.p.SetOutputBuildFolder(QString());
        // The bench's own removal reaches the disk now: the next flush of
        // either side would carry it otherwise.
        QDir(reference).removeRecursively();
        fw::SyncFolderEntries(f.dir.path());
        return converted;
    };
    int round = 0;
    for (auto _ : state) {
        // Each side goes first every other time: neither always finds what
        // the other left in the caches.
        benchreport::Lap ours, ref;
        bool compiled = false, converted = false;
        if (round++ % 2 == 0) {
            compiled = compile(ours);
            converted = convertAlone(ref);
        } else {
            converted = convertAlone(ref);
            compiled = compile(ours);
        }
        if (!compiled || !converted) {
            const std::string why = "the compile (step " + std::to_string(int(frame.m_lastFailedStep)) + ": " +
                                    lastError.toStdString() + ") or the conversion failed";
            state.SkipWithError(why.c_str());
            return;
        }
        pair.Add(ours, ref);
        state.SetIterationTime(ours.wall);
    }
    const double n = double(state.iterations());
    const auto phase = [&](std::initializer_list<Step> steps) {
        double sum = 0;
        for (Step s : steps)
            sum += stepSeconds[s];
        return sum / n * 1e3;
    };
    state.counters["of_which_pictures_ms"] = phase({Step::PagePictures});
    // F7's picture step beside the same conversion in the reference, before
    // its flush.
    state.counters["ref_pictures_ms"] = referencePictures / n * 1e3;
    state.counters["pictures_step_ratio"] = referencePictures > 0 ? phase({Step::PagePictures}) / (referencePictures / n * 1e3) : 0;
    state.counters["of_which_pages_ms"] = phase({Step::Pages, Step::GlobalPages, Step::PagesBin});
    state.counters["of_which_fonts_ms"] = phase({Step::Fonts});
    state.counters["of_which_output_in_place_ms"] = phase({Step::OutputInPlace});
    state.counters["of_which_first_steps_ms"] =
        phase({Step::KeepLastOutput, Step::SavePages, Step::PasswordFile, Step::OutputFolders, Step::ModuleConfig});
    state.counters["old_output_removal_apart_ms"] = removal / n * 1e3;
    state.counters["threads"] = CImagesTable::ConversionThreads();
    benchreport::Report(state, pair, "the 200 pictures converted alone on the same threads, written, one flush",
                        "the reference: the pictures' conversion is the bulk of a compile", 1.25);
    fw::SetProgramFolder(QString());
    theApp.SetOutputSink([](const QString&) {});
    f.storePictures(false);
}
BENCHMARK(BM_CompileAgainstPictures)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
