// The FAT image of a project output against the outside tools that make the
// same image: mkfs.fat and mcopy of the same folder, measured in the same
// run. The folder: 300 files, 100 MiB in all, in two subfolders; the image:
// 250 MiB, the size of the module's disk.
#include "sectorpress/ImageBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t imageBytes = 250ull << 20;
constexpr uint64_t folderBytes = 100ull << 20;
constexpr int fileCount = 300;

struct Workspace {
    std::string root;   // temporary folder
    std::string folder; // the output folder to copy, ending in "/"
    std::string image;  // the reference tools' image file

    Workspace()
    {
        char pattern[] = "/tmp/velquin-bench-XXXXXX";
        root = mkdtemp(pattern);
        folder = root + "/Output/";
        image = root + "/reference.img";
        mkdir(folder.c_str(), 0755);
        mkdir((folder + "KDRV").c_str(), 0755);
        mkdir((folder + "Font").c_str(), 0755);
        // Files of many sizes: weights 1 to 23 spread the 100 MiB.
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
            const uint64_t size = i + 1 == fileCount ? left : folderBytes * weights[i] / sum;
            left -= size;
            data.resize(size);
            for (char& c : data) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = char(x);
            }
            char name[64];
            std::snprintf(name, sizeof name, i < 200 ? "KDRV/DP%04d.bin" : "Font/%d_ASCII_Arial (8x16).bin", i);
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

Workspace& Work()
{
    static Workspace w;
    return w;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The reference: a FAT32 file system of the same size and cluster size
// made by mkfs.fat, and the folder copied into it by mcopy.
bool Reference(const Workspace& w)
{
    unlink(w.image.c_str());
    const std::string mkfs = "mkfs.fat -C -F 32 -S 512 -s 4 -n QUOREL '" + w.image + "' " +
                             std::to_string(imageBytes / 1024) + " >/dev/null";
    const std::string mcopy = "mcopy -s -i '" + w.image + "' '" + w.folder + "KDRV' '" + w.folder + "Font' ::";
    return std::system(mkfs.c_str()) == 0 && std::system(mcopy.c_str()) == 0;
}

void BM_ImageOfOutputFolder(benchmark::State& state)
{
    const Workspace& w = Work();
    const bool writeImageFile = state.range(0) != 0;
    std::vector<double> ours;
    std::vector<double> reference;
    for (auto _ : state) {
        // A new buffer for every image, as the editor allocates one for
        // every download: the builder is the first to touch its memory.
        std::unique_ptr<uint8_t[]> image(new uint8_t[imageBytes]);
        const auto start = std::chrono::steady_clock::now();
        const uint32_t size = uint32_t(imageBytes);
        const uint32_t used = sectorpress::CImageBuilder(image.get(), imageBytes, stderr)
                                  .Build(&size, 1, w.folder, writeImageFile);
        const auto middle = std::chrono::steady_clock::now();
        if (used == 0 || !Reference(w)) {
            state.SkipWithError("an image could not be built");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        ours.push_back(Seconds(middle - start));
        reference.push_back(Seconds(end - middle));
        benchmark::DoNotOptimize(used);
    }
    if (ours.size() < 2)
        return;
    // The first build of a process also pays for the kernel's first setting
    // up of the memory it fills; it is shown apart.
    const auto mean = [](const std::vector<double>& v, size_t from) {
        double sum = 0;
        for (size_t i = from; i < v.size(); ++i)
            sum += v[i];
        return sum / double(v.size() - from);
    };
    state.counters["first_sectorpress_ms"] = ours[0] * 1000;
    state.counters["first_mkfs_mcopy_ms"] = reference[0] * 1000;
    state.counters["sectorpress_ms"] = mean(ours, 1) * 1000;
    state.counters["mkfs_mcopy_ms"] = mean(reference, 1) * 1000;
    state.counters["ratio"] = mean(ours, 1) / mean(reference, 1); // below 1: ours is faster
    state.counters["ratio_all"] = mean(ours, 0) / mean(reference, 0);
    state.SetBytesProcessed(int64_t(folderBytes) * state.iterations());
}

} // namespace

// 0: the image in memory (the download); 1: also stored as the image file
// (the disk-image output).
BENCHMARK(BM_ImageOfOutputFolder)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
