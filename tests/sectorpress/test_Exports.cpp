// The library as the editor sees it: loaded with dlopen, every export bound
// by name, nothing else visible, nothing but the C and C++ run time linked;
// and the library as the fuzz configuration builds it.
#include "FatReader.h"
#include "SectorpressLibrary.h"
#include "TestSupport.h"
#include "TreeSupport.h"
#include "sectorpress/sectorpress.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace exports_test {

using namespace testsupport;

namespace {

// The names as C linkage leaves them. The first test looks each one up, the second compares the
// list as a set with what nm shows, so an export added to the library has to be added here too.
// Most are functions, but nsectorpress is a variable.
const char* const cExports[] = {
    "Start_Creating_ImageEx", "Start_Creating_ImageUsedEx", "Start_Creating_ImagePartEx", "OpenUdisk", "OpenUdiskphy",
    "GetPhysicalDriveFromPartitionLetter", "GetPhysicalDriveFromPartitionHandle", "GetUDiskInquiryInfo",
    "GetUDiskInfo", "SearchQuorelDisk", "SearchNextQuorelDisk", "ReadSector", "WriteSector", "LockVolume",
    "DismountVolume", "UnlockVolume", "FlushUdisk", "CloseUdisk", "OpenUdiskDescriptor", "fnsectorpress", "nsectorpress",
};

// Csectorpress: constructor (complete and base object), copy and move assignment.
const char* const classExports[] = {"_ZN12CsectorpressC1Ev", "_ZN12CsectorpressC2Ev", "_ZN12CsectorpressaSERKS_",
                                    "_ZN12CsectorpressaSEOS_"};

// symbol() gives null for a name that dlsym can't find and also when the library itself did not
// load, so the load is asserted first to keep the two causes apart.
TEST(Exports, EveryExportIsBoundByName)
{
    SectorpressLibrary lib;
    // The library is opened with RTLD_NOW, so a function it can't resolve already fails here and
    // dlerror() names it, rather than at the first call.
    ASSERT_TRUE(lib.loaded()) << dlerror();
    for (const char* name : cExports)
        EXPECT_NE(lib.symbol(name), nullptr) << name;
    for (const char* name : classExports)
        EXPECT_NE(lib.symbol(name), nullptr) << name;
}

TEST(Exports, OnlyTheExportsAreVisibleAndOnlyTheRunTimeIsLinked)
{
    if (!haveProgram("nm") || !haveProgram("readelf"))
        GTEST_SKIP() << "binutils are needed";
    const ProcessResult nm = run("nm", {"-D", "--defined-only", QString::fromStdString(SectorpressLibrary::path())});
    ASSERT_EQ(nm.exitCode, 0);
    std::set<std::string> visible;
    for (const QString& line : QString::fromUtf8(nm.out).split('\n', Qt::SkipEmptyParts)) {
        // A line of nm reads like "0000000000001139 T OpenUdisk", and the part after the last
        // space is the symbol.
        const QString name = line.section(' ', -1);
        // The sanitizer run time of the test build adds its own.
        if (!name.startsWith("__asan") && !name.startsWith("__ubsan") && !name.startsWith("__odr_asan"))
            visible.insert(name.toStdString());
    }
    // Comparing whole sets catches both directions: a listed export that is gone, and a helper
    // that became visible by accident.
    std::set<std::string> wanted(std::begin(cExports), std::end(cExports));
    wanted.insert(std::begin(classExports), std::end(classExports));
    EXPECT_EQ(visible, wanted);

    const ProcessResult elf = run("readelf", {"-d", QString::fromStdString(SectorpressLibrary::path())});
    ASSERT_EQ(elf.exitCode, 0);
    // A row such as "(NEEDED) Shared library: [libc.so.6]" yields "libc.so.6". The second pattern
    // is anchored at the start and wants ".so" right after the name, so "libcrypto.so.3" does not
    // pass as libc.
    const QRegularExpression needed("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]");
    const QRegularExpression runTime("^(libc|libm|libstdc\\+\\+|libgcc_s|ld-linux-x86-64|libasan|libubsan)\\.so");
    int count = 0;
    for (auto it = needed.globalMatch(QString::fromUtf8(elf.out)); it.hasNext();) {
        const QString library = it.next().captured(1);
        EXPECT_TRUE(runTime.match(library).hasMatch()) << library.toStdString();
        ++count;
    }
    // If the pattern matched no row at all, the loop would have checked nothing and passed, so at
    // least one needed library must have been seen.
    EXPECT_GT(count, 0);
}

// The fuzz configuration (clang, the fuzzer's coverage and the sanitizers)
// links the library too. Its sanitizer run time and coverage hooks come
// from the program that loads it, so they are the only symbols it leaves
// unresolved; the C and C++ run time's are bound to their versions.
TEST(Exports, TheFuzzConfigurationLinksTheLibrary)
{
    if (!haveProgram("clang") || !haveProgram("clang++") || !haveProgram("nm"))
        GTEST_SKIP() << "clang and binutils are needed";
    TempFolder build;
    // Configures the same sources into a build folder of its own, so the compiler and options
    // chosen here don't disturb the build that is running this test.
    const ProcessResult configure =
        run(VELQUIN_CMAKE, {"-S", VELQUIN_SOURCE_DIR, "-B", build.path(), "-G", VELQUIN_CMAKE_GENERATOR,
                            "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++",
                            "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVELQUIN_TESTS=OFF", "-DVELQUIN_FUZZ=ON",
                            "-DCCACHE_PROGRAM=OFF"},
            240000);
    ASSERT_EQ(configure.exitCode, 0) << configure.out.constData() << configure.err.constData();
    const ProcessResult made =
        run(VELQUIN_CMAKE, {"--build", build.path(), "--target", "sectorpress", "--parallel", "2"}, 480000);
    // A failed build prints its errors near the end of a long log, so the tail of each stream is
    // what the message shows.
    ASSERT_EQ(made.exitCode, 0) << made.out.right(4000).constData() << made.err.right(4000).constData();

    const QString library = build.file("bin/libsectorpress.so");
    const ProcessResult defined = run("nm", {"-D", "--defined-only", library});
    ASSERT_EQ(defined.exitCode, 0);
    std::set<std::string> visible;
    // Sanitizer names are not filtered out here, because the check below asks for the presence of
    // the exports and extra names do no harm to it.
    for (const QString& line : QString::fromUtf8(defined.out).split('\n', Qt::SkipEmptyParts))
        visible.insert(line.section(' ', -1).toStdString());
    for (const char* name : cExports)
        EXPECT_TRUE(visible.count(name)) << name;

    const ProcessResult undefined = run("nm", {"-D", "--undefined-only", library});
    ASSERT_EQ(undefined.exitCode, 0);
    const QRegularExpression fromTheProgram("^(__asan_|__ubsan_|__sanitizer_|__sancov_)");
    int hooks = 0;
    for (const QString& line : QString::fromUtf8(undefined.out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(' ');
        const QString name = fields.last();
        if (fields.first() == "w" || name.contains('@'))
            continue; // weak, or bound to a run-time library's version
        EXPECT_TRUE(fromTheProgram.match(name).hasMatch()) << name.toStdString();
        ++hooks;
    }
    EXPECT_GT(hooks, 0) << "built with the sanitizers";
}

TEST(Exports, PlaceholdersAndCallsThatTouchNoDisk)
{
    SectorpressLibrary lib;
    ASSERT_TRUE(lib.loaded());
    EXPECT_EQ(lib.function<int (*)()>("fnsectorpress")(), 42);
    EXPECT_EQ(*static_cast<int*>(lib.symbol("nsectorpress")), 0);
    // Raw storage stands in for an object, and the member functions are called by their mangled
    // names with the object's address as an explicit first argument. The source of each assignment
    // is object + 1, so a function that returned its source instead of its target would be
    // noticed.
    alignas(8) unsigned char object[8] = {};
    lib.function<void (*)(void*)>("_ZN12CsectorpressC1Ev")(object);
    const auto assign = lib.function<void* (*)(void*, const void*)>("_ZN12CsectorpressaSERKS_");
    EXPECT_EQ(assign(object, object + 1), object);
    const auto move = lib.function<void* (*)(void*, void*)>("_ZN12CsectorpressaSEOS_");
    EXPECT_EQ(move(object, object + 1), object);

    // '@' is the character just before 'A', so it names no drive. The failure value differs by
    // function: a null handle here, -1 for the drive number and 0 for the calls below.
    EXPECT_EQ(lib.function<void* (*)(char)>("OpenUdisk")('@'), nullptr);
    EXPECT_EQ(lib.function<int (*)(void*)>("GetPhysicalDriveFromPartitionHandle")(SECTORPRESS_INVALID_HANDLE), -1);
    EXPECT_EQ(lib.function<int (*)(void*)>("CloseUdisk")(nullptr), 0);
    EXPECT_EQ(lib.function<int (*)(void*)>("LockVolume")(nullptr), 0);
    unsigned char sector[512] = {};
    EXPECT_EQ(lib.function<int (*)(void*, const void*, uint32_t, uint32_t)>("WriteSector")(nullptr, sector, 0, 1), 0);
}

TEST(Exports, ImagesThroughTheExports)
{
    using BuildFn = int (*)(unsigned char*, uint64_t, const char*, unsigned char);
    using BuildPartsFn = int (*)(unsigned char*, const uint32_t*, int, const char*, unsigned char);
    SectorpressLibrary lib;
    ASSERT_TRUE(lib.loaded());
    const auto build = lib.function<BuildFn>("Start_Creating_ImageEx");
    const auto buildParts = lib.function<BuildPartsFn>("Start_Creating_ImagePartEx");
    TempFolder tmp;
    const QString src = tmp.file("Output/");
    const QByteArray pages = treesupport::makeFile(src, "KDRV/pages.bin", 30000);
    const QByteArray folder = src.toUtf8();

    // A size past 32 bits is refused, not cut to its low half.
    std::vector<uint8_t> small(1 << 20, 0x33);
    // The size is 4296015872 bytes. Its low 32 bits are 1048576, exactly the size of the buffer,
    // so a cut size would look valid and the build would overwrite the 0x33 fill.
    EXPECT_EQ(build(small.data(), (1ull << 32) + small.size(), folder.constData(), 0), 0);
    EXPECT_EQ(small[0], 0x33);
    EXPECT_EQ(build(nullptr, small.size(), folder.constData(), 0), 0);
    EXPECT_EQ(build(small.data(), small.size(), nullptr, 0), 0);
    // Sizes in bytes. The array has five entries so that the count of 5 is refused for its value
    // and not because the array is too short; an MBR has room for four.
    const uint32_t sizes[] = {40u << 20, 30u << 20, 1u << 20, 1u << 20, 1u << 20};
    EXPECT_EQ(buildParts(small.data(), sizes, 0, folder.constData(), 0), 0);
    EXPECT_EQ(buildParts(small.data(), sizes, 5, folder.constData(), 0), 0);

    // A partitioned build does not change what a later single build does.
    std::unique_ptr<uint8_t[]> image(new uint8_t[70u << 20]);
    // The buffer of 70 MiB is the sum of the first two sizes, 40 and 30 MiB, which are the two
    // partitions asked for.
    ASSERT_GT(buildParts(image.get(), sizes, 2, folder.constData(), 0), 0);
    EXPECT_EQ(fatreader::readMbr(image.get()).first[0], 63u);
    // This build reuses the buffer whose sector 0 held a partition table, so a boot sector found
    // there must come from this call. 32 MiB are 65536 sectors of 512 bytes, one more than the
    // 16-bit total can hold, so readBpb takes the count from the 32-bit field.
    const int used = build(image.get(), 32u << 20, folder.constData(), 1);
    ASSERT_GT(used, 0);
    EXPECT_TRUE(fatreader::isBootSector(image.get()));
    EXPECT_EQ(fatreader::readBpb(image.get()).totalSectors, 65536u);
    const QByteArray file = readFile(src + "IMG/Project_Image.img");
    ASSERT_EQ(file.size(), used);
    EXPECT_EQ(std::memcmp(file.constData(), image.get(), size_t(used)), 0);
    // mtools serves as a reader independent of the library. MTOOLS_SKIP_CHECK turns off its own
    // sanity checks of the disk geometry, and the host's pages.bin is looked up by its upper-case
    // volume name.
    if (haveProgram("mcopy")) {
        qputenv("MTOOLS_SKIP_CHECK", "1");
        const ProcessResult r = run("mcopy", {"-n", "-i", src + "IMG/Project_Image.img", "::/KDRV/PAGES.BIN",
                                              tmp.file("back.bin")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(tmp.file("back.bin")), pages);
    }
}

// Whether all `bytes` from `at` hold `value`.
bool allAre(const uint8_t* at, uint64_t bytes, uint8_t value)
{
    static const std::vector<uint8_t> run(1 << 16, value);
    // Compares in pieces of 64 KiB, with the last one shortened: 70000 bytes are checked as 65536
    // and then 4464. A length of 0 gives true.
    for (uint64_t done = 0; done < bytes; done += run.size())
        if (std::memcmp(at + done, run.data(), size_t(std::min<uint64_t>(run.size(), bytes - done))) != 0)
            return false;
    return true;
}

TEST(Exports, AnImageOfItsUsedPartIsTheSameThereAndLeavesTheRestOfTheBufferUntouched)
{
    using BuildFn = int (*)(unsigned char*, uint64_t, const char*, unsigned char);
    SectorpressLibrary lib;
    ASSERT_TRUE(lib.loaded());
    const auto whole = lib.function<BuildFn>("Start_Creating_ImageEx");
    const auto usedPart = lib.function<BuildFn>("Start_Creating_ImageUsedEx");
    ASSERT_NE(usedPart, nullptr);
    TempFolder tmp;
    const QString src = tmp.file("Output/");
    treesupport::makeFile(src, "KDRV/pages.bin", 30000);
    treesupport::makeFile(src, "KDRV/DP0001.bin", 5000);
    // None of the three file sizes is a multiple of 512, so each file ends inside a sector, and
    // this name needs a long-name entry. Slack bytes and directory entries are therefore part of
    // the comparison below.
    treesupport::makeFile(src, "Font/a long font name.bin", 70001);
    const QByteArray folder = src.toUtf8();

    // Both layouts: a single volume, and a partition table from 64 MiB on.
    for (const uint64_t bytes : {32ull << 20, 64ull << 20}) {
        SCOPED_TRACE(bytes);
        // The two buffers start with different fill bytes. A byte of the used part that both
        // builds left unwritten would be 0x33 in one and 0x5A in the other, and the comparison
        // would fail.
        std::vector<uint8_t> reference(bytes, 0x33);
        std::vector<uint8_t> image(bytes, 0x5A);
        const int used = whole(reference.data(), bytes, folder.constData(), 0);
        ASSERT_GT(used, 0);
        ASSERT_EQ(usedPart(image.data(), bytes, folder.constData(), 0), used);
        EXPECT_EQ(std::memcmp(image.data(), reference.data(), size_t(used)), 0);
        EXPECT_TRUE(allAre(image.data() + used, bytes - uint64_t(used), 0x5A));
    }

    // The module's disk size in fresh memory: only about the used part of
    // it is ever touched (huge pages round it up to 2 MiB at each end).
    constexpr uint64_t disk = 250ull << 20;
    // An anonymous mapping gets its physical pages when they are first touched, so the pages
    // resident after the build show where it went. A vector would not do, since filling it touches
    // all of it.
    void* fresh = mmap(nullptr, disk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    const int used = usedPart(static_cast<unsigned char*>(fresh), disk, folder.constData(), 0);
    ASSERT_GT(used, 0);
    const long page = sysconf(_SC_PAGESIZE);
    // mincore fills one byte per page, with the page count rounded up: 250 MiB in pages of 4 KiB
    // need 64000 entries. Bit 0 tells whether the page is resident; the other bits are reserved
    // and masked off.
    std::vector<unsigned char> resident(size_t((disk + uint64_t(page) - 1) / uint64_t(page)));
    ASSERT_EQ(mincore(fresh, disk, resident.data()), 0);
    const uint64_t touched = uint64_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; })) *
                             uint64_t(page);
    EXPECT_LE(touched, uint64_t(used) + (4ull << 20)) << "of " << disk << " bytes, " << used << " used";
    munmap(fresh, disk);
}

} // namespace

} // namespace exports_test
