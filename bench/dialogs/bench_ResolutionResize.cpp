// Converting a project of 200 pages with its pictures to 320 x 240 (pages
// read, scaled and written, backgrounds, icons and animation frames
// resampled on every core, files copied, all made durable and moved into
// place), against resampling the same pictures alone with QImage::scaled on
// the same number of threads, each read from its file and written as a BMP
// file made durable the same way, in the same run. Two projects: argument 0
// an 800 x 480 one with 40 backgrounds, 200 icons and 10 animations of 10
// frames; argument 1 a 1024 x 600 one with a background of its own on
// every page (200 pictures of 1024 x 600). Goal: at most 1.5 times.
#include "bench/BenchEmptyProject.h"
#include "bench/BenchPage.h"
#include "bench/BenchReport.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "dialogs/CResolutionConverter.h"
#include "fw/files/AtomicFile.h"
#include "fw/sys/ForEachIndex.h"
#include "fw/sys/ProgramFolder.h"
#include "page/ElementType.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <vector>

namespace {

constexpr int kPages = 200;
constexpr int kElementsPerPage = 20;
constexpr int kFramesEach = 10;

// What the project holds.
struct Shape {
    QSize screen;
    int backgrounds;
    int icons;
    int animations;
};
const Shape kShapes[] = {{QSize(800, 480), 40, 200, 10}, {QSize(1024, 600), 200, 0, 0}};

int threadCount() { return fw::ProcessorCount(); }

QImage picture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[x * 3] = uchar(x * 7 + seed);
            row[x * 3 + 1] = uchar(y * 5 + seed * 3);
            row[x * 3 + 2] = uchar((x ^ y) + seed);
        }
    }
    return image;
}

struct BenchProject {
    QTemporaryDir tmp;
    QString location = tmp.path() + QLatin1Char('/');
    QString out = location + QStringLiteral("out/");
    bool made = false;

    explicit BenchProject(const Shape& shape)
    {
        fw::SetProgramFolder(location);
        CProjectManager& p = theApp.m_projectManager;
        if (!benchproject::CreateEmptyProject(p, location))
            return;
        p.m_nScreenWidth = shape.screen.width();
        p.m_nScreenHeight = shape.screen.height();
        p.AdoptWorkingCopy(location + QStringLiteral("Bench_0.tmp"));
        QDir().mkpath(out);
        for (int i = 0; i < kPages; ++i) {
            p.NewPage();
            CWorkArea area;
            area.ResetPage();
            area.m_strPageName = QStringLiteral("PG%1").arg(i, 4, 10, QLatin1Char('0'));
            for (int e = 0; e < kElementsPerPage; ++e) {
                auto* key = new CPageElement;
                key->m_elementType = kTypeTouchKey;
                key->m_rect = CRect(10 * e, 10 + i, 10 * e + 35, 47 + i);
                area.m_elementTable.GetElementList().append(key);
            }
            if (!StorePageFile(p.GetPagesDir() + area.m_strPageName, p.m_config.m_nProjectVersion, area))
                return;
        }
        const QString src = location + QStringLiteral("src/");
        QDir().mkpath(src);
        for (int i = 0; i < shape.backgrounds; ++i) {
            const QString path = src + QStringLiteral("bg%1.bmp").arg(i);
            if (!picture(shape.screen.width(), shape.screen.height(), i).save(path, "BMP") || p.AddBkgImage(path) < 0)
                return;
        }
        for (int i = 0; i < shape.icons; ++i) {
            const QString path = src + QStringLiteral("icon%1.bmp").arg(i);
            if (!picture(64 + i % 32, 48 + i % 16, i).save(path, "BMP") || p.AddIcon(path) < 0)
                return;
        }
        for (int a = 0; a < shape.animations; ++a) {
            if (p.NewAnimation() < 0)
                return;
            CAniPackage* animation = p.GetAnimationList().back();
            const QString folder = p.GetAnimationsDir() + animation->GetName().left(6) + u'/';
            for (int f = 0; f < kFramesEach; ++f) {
                const QString name = QStringLiteral("f%1.bmp").arg(f);
                if (!picture(200, 120, a * 16 + f).save(folder + name, "BMP"))
                    return;
                animation->AddFrame(name);
            }
            animation->m_nWidth = 200;
            animation->m_nHeight = 120;
        }
        QFile tree(p.GetProjectDir() + QStringLiteral("Bench.xml"));
        made = tree.open(QIODevice::WriteOnly) &&
               tree.write("<Project><TNode name=\"Bench\" type=\"1\"><TNode name=\"Pages\" type=\"2\"/></TNode></Project>") >
                   0 &&
               p.SaveProjectFile();
        tree.close();
        // What making the project wrote reaches the disk now, not in the
        // first conversion's flush.
        made = made && fw::SyncFolderTree(location);
    }
    ~BenchProject()
    {
        theApp.m_projectManager.DeleteWorkingCopy();
        theApp.m_projectManager.Reset();
        fw::SetProgramFolder(QString());
    }
};

// The reference: each picture of the plan read, scaled to the size ours
// gives it with QImage::scaled (smooth), written as a BMP file, on the same
// number of threads; then all made durable at once.
void resampleAlone(const ResolutionConversionPlan& plan, const QString& target)
{
    struct Job {
        QString source, target;
        QSize fixed;
    };
    std::vector<Job> jobs;
    const QString res = plan.sourceDir + QStringLiteral("Resource/");
    for (const QString& name : plan.backgroundImages)
        jobs.push_back({res + QStringLiteral("Background Images/") + name + QStringLiteral(".bmp"),
                        target + QStringLiteral("bg-") + name + QStringLiteral(".bmp"),
                        QSize(plan.newWidth, plan.newHeight)});
    for (const QString& name : plan.icons)
        jobs.push_back({res + QStringLiteral("Icons/") + name + QStringLiteral(".bmp"),
                        target + QStringLiteral("icon-") + name + QStringLiteral(".bmp"), QSize()});
    for (const auto& animation : plan.animations)
        for (const QString& frame : animation.frames)
            jobs.push_back({res + QStringLiteral("Animations/") + animation.folder + u'/' + frame,
                            target + animation.folder + u'-' + frame, QSize()});
    fw::ForEachIndex(int(jobs.size()), threadCount(), [&](int i) {
        const Job& job = jobs[size_t(i)];
        const QImage image(job.source);
        const QSize size =
            job.fixed.isEmpty() ? CResolutionConverter::ScaleSize(image.size(), plan.scaleX, plan.scaleY) : job.fixed;
        image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(job.target, "BMP");
    });
    QStringList written;
    for (const Job& job : jobs)
        written << job.target;
    written << target;
    fw::SyncPaths(written);
}

void BM_ConvertProjectAgainstResamplingItsPictures(benchmark::State& state)
{
    BenchProject project(kShapes[state.range(0)]);
    if (!project.made) {
        state.SkipWithError("the project could not be made");
        return;
    }
    CProjectManager& p = theApp.m_projectManager;
    benchreport::Pair pair;
    int round = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Bench@320x240_%1").arg(round++);
        benchreport::Stopwatch watch;
        ResolutionConversionPlan plan = PlanResolutionConversion(p, project.out, name, 320, 240, 0);
        plan.threads = threadCount();
        CResolutionConverter converter(plan);
        std::atomic<bool> keepGoing{true};
        const bool ok = converter.Run(keepGoing);
        const benchreport::Lap ours = watch.Next();
        if (!ok) {
            state.SkipWithError(converter.Error().toStdString().c_str());
            return;
        }
        const QString alone = project.out + QStringLiteral("alone/");
        QDir().mkpath(alone);
        watch.Restart();
        resampleAlone(plan, alone);
        const benchreport::Lap reference = watch.Next();
        pair.Add(ours, reference);
        QDir(project.out + name).removeRecursively();
        QDir(alone).removeRecursively();
        // Neither side's next flush carries these removals.
        fw::SyncFolderEntries(project.out);
    }
    benchreport::Report(state, pair,
                        "QImage::scaled of the same pictures read and written as BMP on " +
                            std::to_string(threadCount()) + " threads",
                        "the pictures alone; ours adds 200 pages read and written and the copies", 1.5);
}

} // namespace

BENCHMARK(BM_ConvertProjectAgainstResamplingItsPictures)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchpage::RunOffscreen(argc, argv); }
