// The FAT image of a project output as the editor has it built (a fresh
// buffer of the module's 250 MiB for every image, only its used part
// written), against `cp -r` of the same folder in the same run: the least
// a copy of the folder costs. mkfs.fat and mcopy making the same image as
// a file are timed beside it. The folder: 100 MiB in 300 files, or in
// 10 000 files, in two subfolders. Every iteration counts, the first one
// too (it pays for the kernel's first setting up of memory, as the
// editor's first image does). Goal: at most 1.0 times `cp -r`.
//
//   bench_sectorpress [benchmark flags]
#include "bench/BenchReport.h"
#include "sectorpress/ImageBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t imageBytes = 250ull << 20;
constexpr uint64_t folderBytes = 100ull << 20;
constexpr uint64_t hugePageBytes = 2ull << 20;

struct Workspace {
    std::string root;   // temporary folder
    std::string folder; // the output folder to copy, ending in "/"
    std::string copy;   // where cp -r copies it
    std::string image;  // the reference tools' image file

    explicit Workspace(int fileCount)
    {
        char pattern[] = "/tmp/velquin-bench-XXXXXX";
        root = mkdtemp(pattern);
        folder = root + "/Output/";
        copy = root + "/Copy";
        image = root + "/reference.img";
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "KDRV").c_str(), 0755);
        mkdir((folder + "Font").c_str(), 0755);
        // Files of many sizes: weights 1 to 23 spread the 100 MiB; two in
        // three are page pictures, the rest fonts.
        std::vector<uint64_t> weights;
        uint64_t sum = 0;
        for (int i = 0; i < fileCount; ++i) {
            weights.push_back(1 + uint64_t(i) * 37 % 23);
            sum += weights.back();
        }
        uint64_t left = folderBytes;
        uint32_t x = 2463534242u;
        std::vector<char> data;
        for (int i = 0; i < fileCount; ++i) {
            const uint64_t size = i + 1 == fileCount ? left : folderBytes * weights[size_t(i)] / sum;
            left -= size;
            data.resize(size);
            for (char& c : data) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = char(x);
            }
            char name[64];
            std::snprintf(name, sizeof name, i < fileCount * 2 / 3 ? "KDRV/DP%04d.bin" : "Font/%d_ASCII_Arial (8x16).bin",
                          i);
            FILE* f = std::fopen((folder + name).c_str(), "wb");
            std::fwrite(data.data(), 1, data.size(), f);
            std::fclose(f);
        }
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
    }

    ~Workspace()
    {
        const std::string command = "rm -rf '" + root + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", root.c_str());
    }
};

Workspace& Work(int fileCount)
{
    static std::map<int, std::unique_ptr<Workspace>> spaces;
    std::unique_ptr<Workspace>& w = spaces[fileCount];
    if (!w)
        w = std::make_unique<Workspace>(fileCount);
    return *w;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The reference: cp -r of the folder; the copy is removed afterwards,
// untimed.
double CopyFolder(const Workspace& w)
{
    const std::string cp = "cp -r '" + w.folder + "' '" + w.copy + "'";
    const auto start = Clock::now();
    const int result = std::system(cp.c_str());
    const double seconds = Seconds(Clock::now() - start);
    const std::string rm = "rm -rf '" + w.copy + "'";
    return result == 0 && std::system(rm.c_str()) == 0 ? seconds : -1;
}

// Beside it: a FAT32 file system of the same size and cluster size made by
// mkfs.fat, and the folder copied into it by mcopy.
double ToolsImage(const Workspace& w)
{
    unlink(w.image.c_str());
    const std::string mkfs = "mkfs.fat -C -F 32 -S 512 -s 4 -n QUOREL '" + w.image + "' " +
                             std::to_string(imageBytes / 1024) + " >/dev/null";
    const std::string mcopy = "mcopy -s -i '" + w.image + "' '" + w.folder + "KDRV' '" + w.folder + "Font' ::";
    const auto start = Clock::now();
    const bool ok = std::system(mkfs.c_str()) == 0 && std::system(mcopy.c_str()) == 0;
    const double seconds = Seconds(Clock::now() - start);
    unlink(w.image.c_str());
    return ok ? seconds : -1;
}

struct FreeImage {
    void operator()(uint8_t* p) const { std::free(p); }
};

void BM_ImageOfOutputFolder(benchmark::State& state)
{
    const int fileCount = int(state.range(0));
    const bool writeImageFile = state.range(1) != 0;
    const Workspace& w = Work(fileCount);
    double ours = 0, copy = 0, tools = 0;
    for (auto _ : state) {
        // The image file's folder goes first, as the editor's image step
        // deletes it before each image (untimed, as the copy's removal).
        if (writeImageFile && std::system(("rm -rf '" + w.folder + "IMG'").c_str()) != 0) {
            state.SkipWithError("the last image file could not be removed");
            return;
        }
        // A new buffer for every image, page-aligned and advised onto huge
        // pages, as the editor allocates one for every download; the
        // builder is the first to touch its memory.
        const auto start = Clock::now();
        std::unique_ptr<uint8_t, FreeImage> image(static_cast<uint8_t*>(std::aligned_alloc(hugePageBytes, imageBytes)));
        if (!image) {
            state.SkipWithError("no memory for the image");
            return;
        }
        madvise(image.get(), imageBytes, MADV_HUGEPAGE);
        const uint32_t size = uint32_t(imageBytes);
        const uint32_t used = sectorpress::CImageBuilder(image.get(), imageBytes, stderr)
                                  .Build(&size, 1, w.folder, writeImageFile, sectorpress::ImageFill::UsedPart);
        image.reset();
        const double o = Seconds(Clock::now() - start);
        const double c = CopyFolder(w);
        const double t = ToolsImage(w);
        if (used == 0 || c < 0 || t < 0) {
            state.SkipWithError("an image or a copy could not be made");
            return;
        }
        ours += o;
        copy += c;
        tools += t;
        benchmark::DoNotOptimize(used);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["ref_cp_r_ms"] = copy / n * 1e3;
    state.counters["ratio"] = ours / copy;
    state.counters["goal"] = 1.0;
    state.counters["mkfs_mcopy_ms"] = tools / n * 1e3;
    state.counters["ratio_to_mkfs_mcopy"] = ours / tools;
    state.counters["files"] = fileCount;
    state.counters["load"] = benchreport::LoadAverage();
    state.SetLabel(std::string("ref: cp -r of the folder | floor: the same") +
                   (writeImageFile ? " (ours also writes the image file)" : ""));
    state.SetBytesProcessed(int64_t(folderBytes) * state.iterations());
}

} // namespace

// Files, and 0: the image in memory (the download) or 1: also stored as
// the image file (the disk-image output).
BENCHMARK(BM_ImageOfOutputFolder)
    ->Args({300, 0})
    ->Args({300, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
