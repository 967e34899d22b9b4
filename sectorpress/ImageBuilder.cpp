#include "ImageBuilder.h"

#include "DirectoryEntry.h"
#include "FatTable.h"
#include "LongName.h"
#include "PartitionTable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string_view>
#include <thread>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace sectorpress {

namespace {

// Images from 64 MiB on get a partition table and 2048-byte clusters;
// smaller ones are a single volume with 4096-byte clusters.
constexpr uint64_t partitionedFrom = 64ull << 20;
constexpr uint32_t smallClusterBytes = 2048;
constexpr uint32_t largeClusterBytes = 4096;

// The used size is counted in blocks of 4096 bytes, with one block to spare.
constexpr uint64_t usedBlockBytes = 4096;

// A folder holds at most 65536 entries (its entry index is 16 bits).
constexpr uint64_t maxFolderEntries = 65536;

// The image is hundreds of MiB of fresh memory as a rule. Backed by huge
// pages it is filled many times faster than page by page, so the kernel is
// asked for them (only a hint: the memory stays the caller's as it was).
void AdviseHugePages(uint8_t* image, uint64_t bytes)
{
    constexpr uintptr_t huge = 2u << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(image) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(image) + bytes) & ~(huge - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// Clusters held by a folder and everything in it.
uint32_t ClustersHeld(const CVolumeNode& node)
{
    uint32_t n = node.clusterCount;
    for (const CVolumeNode& c : node.children)
        n += c.isDirectory ? ClustersHeld(c) : c.clusterCount;
    return n;
}

uint64_t EntryCount(const CVolumeNode& folder, bool isRoot)
{
    uint64_t n = isRoot ? 1 : 2; // the volume label, or "." and ".."
    for (const CVolumeNode& c : folder.children)
        n += 1 + (c.hasLongName ? LongNameEntryCount(c.name.size()) : 0);
    return n;
}

} // namespace

CImageBuilder::CImageBuilder(uint8_t* image, uint64_t imageBytes, FILE* diagnostics)
    : m_image(image), m_imageBytes(imageBytes), m_diagnostics(diagnostics)
{
}

bool CImageBuilder::Fail(const std::string& reason)
{
    if (m_diagnostics)
        std::fprintf(m_diagnostics, "sectorpress: no image built: %s\n", reason.c_str());
    return false;
}

uint32_t CImageBuilder::Build(const uint32_t* partitionBytes, int count, const std::string& folder,
                              bool writeImageFile, ImageFill fill)
{
    if (!m_image || !partitionBytes || count < 1 || count > 4) {
        Fail("no image buffer or partition sizes");
        return 0;
    }
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += partitionBytes[i];
    // The used size is reported as a signed 32-bit number.
    if (total > uint64_t(INT_MAX) || total > m_imageBytes) {
        Fail("an image of " + std::to_string(total) + " bytes is not supported");
        return 0;
    }
    m_imageBytes = total;
    AdviseHugePages(m_image, total);
    const uint32_t used = BuildVolume(partitionBytes, count, folder, writeImageFile, fill);
    if (used == 0 && fill == ImageFill::WholeImage)
        std::memset(m_image, 0xFF, total);
    return used;
}

uint32_t CImageBuilder::BuildVolume(const uint32_t* partitionBytes, int count, const std::string& folder,
                                    bool writeImageFile, ImageFill fill)
{
    // Probe.
    m_root = CVolumeNode();
    std::string error;
    if (!ReadHostFolder(folder, m_root, error)) {
        Fail(error);
        return 0;
    }

    // Format.
    if (!Format(partitionBytes, count)) {
        Fail("an image of " + std::to_string(m_imageBytes) + " bytes is too small for a FAT volume");
        return 0;
    }

    // Lay out.
    if (!AssignShortNames(m_root) || !SizeFolder(m_root, true))
        return 0;
    m_nextCluster = 2;
    if (m_layout.type == FatType::fat32) {
        m_root.firstCluster = CFatLayout::rootCluster;
        m_nextCluster += m_root.clusterCount;
    }
    if (!AllocateClusters(m_root))
        return 0;

    // Write. The files are read straight into their clusters first; then
    // everything else up to the end of the fill reads 0xFF, and the
    // volume's own structures are written over that. The image's fresh
    // memory is touched once, and past the used size not at all with
    // ImageFill::UsedPart.
    if (!CopyFiles(m_root))
        return 0;
    const uint32_t highest = HighestCluster(m_root);
    const uint32_t used = UsedBytes(highest);
    FillOutsideFileData(fill == ImageFill::UsedPart ? used : m_imageBytes);
    if (m_partitioned)
        WriteMasterBootRecord(m_image, m_table, uint32_t(m_imageBytes / sectorBytes));
    CFatTable fat(m_image, m_layout);
    WriteFat(m_root, fat);
    fat.Mirror();
    WriteFolders(m_root, 0, true);
    WriteSystemArea(highest);

    // Finish.
    if (writeImageFile && !WriteImageFile(folder, m_image, used, error)) {
        Fail(error);
        return 0;
    }
    return used;
}

bool CImageBuilder::Format(const uint32_t* partitionBytes, int count)
{
    const uint32_t diskSectors = uint32_t(m_imageBytes / sectorBytes);
    struct Attempt {
        bool partitioned;
        uint32_t clusterBytes;
    };
    Attempt attempts[2];
    CPartitionTable table{};
    if (count >= 2) {
        uint32_t sizes[4] = {};
        for (int i = 0; i < count; ++i)
            sizes[i] = partitionBytes[i] / sectorBytes;
        table = CylinderTable(diskSectors, sizes, count);
        attempts[0] = {true, m_imageBytes >= partitionedFrom ? smallClusterBytes : largeClusterBytes};
        attempts[1] = {true, largeClusterBytes};
    } else {
        table = WholeDiskTable(diskSectors);
        if (m_imageBytes >= partitionedFrom)
            attempts[0] = {true, smallClusterBytes};
        else
            attempts[0] = {false, largeClusterBytes};
        attempts[1] = {true, largeClusterBytes};
    }

    for (const Attempt& a : attempts) {
        std::optional<CFatLayout> layout;
        if (!a.partitioned)
            layout = LayOutVolume(0, diskSectors, a.clusterBytes);
        else if (table[0].sectorCount > 0)
            layout = LayOutVolume(table[0].firstSector, table[0].sectorCount, a.clusterBytes);
        if (!layout)
            continue;
        m_layout = *layout;
        m_partitioned = a.partitioned;
        if (a.partitioned) {
            table[0].type = PartitionTypeFor(m_layout);
            m_table = table;
        }
        return true;
    }
    return false;
}

bool CImageBuilder::AssignShortNames(CVolumeNode& folder)
{
    // Names that are valid 8.3 names keep them; the others get a long name
    // and a generated short name that no entry of the folder has yet.
    std::set<std::string_view> taken;
    for (CVolumeNode& c : folder.children) {
        c.hasLongName = !ExactShortName(c.name, c.shortName);
        if (!c.hasLongName)
            taken.emplace(reinterpret_cast<const char*>(c.shortName), 11);
    }
    std::map<std::string, uint32_t> nextTail;
    for (CVolumeNode& c : folder.children) {
        if (c.hasLongName) {
            uint8_t basis[11];
            ShortNameBasis(c.name, basis);
            uint32_t& n = nextTail[std::string(reinterpret_cast<const char*>(basis), 11)];
            do {
                if (!WithNumericTail(basis, ++n, c.shortName))
                    return Fail("too many similar names in " + folder.hostPath);
            } while (taken.count(std::string_view(reinterpret_cast<const char*>(c.shortName), 11)));
            taken.emplace(reinterpret_cast<const char*>(c.shortName), 11);
        }
        if (c.isDirectory && !AssignShortNames(c))
            return false;
    }
    return true;
}

bool CImageBuilder::SizeFolder(CVolumeNode& folder, bool isRoot)
{
    const uint64_t entries = EntryCount(folder, isRoot);
    if (isRoot && m_layout.type != FatType::fat32) {
        if (entries > m_layout.rootEntries)
            return Fail("the root folder of " + folder.hostPath + " has more entries than the volume's root holds");
    } else {
        if (entries > maxFolderEntries)
            return Fail(folder.hostPath + " has more entries than a FAT folder holds");
        const uint64_t bytes = entries * dirEntryBytes;
        folder.clusterCount = uint32_t((bytes + m_layout.ClusterBytes() - 1) / m_layout.ClusterBytes());
    }
    for (CVolumeNode& c : folder.children) {
        if (c.isDirectory && !SizeFolder(c, false))
            return false;
    }
    return true;
}

bool CImageBuilder::AllocateClusters(CVolumeNode& folder)
{
    // Clusters are handed out in one pass over the tree, each folder before
    // its entries, so every entry's clusters are contiguous.
    const uint64_t clusterBytes = m_layout.ClusterBytes();
    for (CVolumeNode& c : folder.children) {
        const uint64_t clusters = c.isDirectory ? c.clusterCount : (c.size + clusterBytes - 1) / clusterBytes;
        if (uint64_t(m_nextCluster) + clusters > uint64_t(m_layout.LastCluster()) + 1)
            return Fail("the files of " + m_root.hostPath + " do not fit on a volume of " +
                        std::to_string(m_layout.clusterCount) + " clusters of " + std::to_string(clusterBytes) +
                        " bytes");
        c.clusterCount = uint32_t(clusters);
        c.firstCluster = clusters > 0 ? m_nextCluster : 0;
        m_nextCluster += uint32_t(clusters);
        if (c.isDirectory && !AllocateClusters(c))
            return false;
    }
    return true;
}

namespace {

void CollectFiles(CVolumeNode& folder, std::vector<CVolumeNode*>& files)
{
    for (CVolumeNode& c : folder.children) {
        if (c.isDirectory)
            CollectFiles(c, files);
        else if (c.size > 0)
            files.push_back(&c);
    }
}

// Threads that read files into the image: reading from the system's cache
// into fresh memory is bound by the memory of one core (the kernel clears
// each new page before the copy into it), and every file has its own
// clusters.
unsigned CopyThreads(size_t files)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::min<size_t>({files, cores, 8}));
}

} // namespace

bool CImageBuilder::CopyFiles(CVolumeNode& folder)
{
    std::vector<CVolumeNode*> files;
    CollectFiles(folder, files);
    // What each file's copy found, told in the tree's order whatever
    // thread copied it, so that the same folder gives the same lines.
    struct Outcome {
        bool ok = true;
        std::string error;
        std::string note;
    };
    std::vector<Outcome> outcomes(files.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (size_t i = next++; i < files.size() && !failed.load(); i = next++) {
            Outcome& o = outcomes[i];
            o.ok = CopyFile(*files[i], o.error, o.note);
            if (!o.ok)
                failed = true;
        }
    };
    std::vector<std::thread> helpers;
    const unsigned threads = CopyThreads(files.size());
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    for (const Outcome& o : outcomes) {
        if (!o.note.empty() && m_diagnostics)
            std::fputs(o.note.c_str(), m_diagnostics);
        if (!o.ok)
            return Fail(o.error);
    }
    return true;
}

bool CImageBuilder::CopyFile(CVolumeNode& file, std::string& error, std::string& note) const
{
    if (file.size == 0)
        return true;
    // Non-blocking, so that a file replaced by a pipe since the listing is
    // noticed below instead of waiting for a writer.
    const int fd = open(file.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A file that cannot be opened is stored empty.
        note = "sectorpress: " + file.hostPath + " cannot be read (" + std::strerror(errno) +
               "); stored as an empty file\n";
        file.size = 0;
        file.firstCluster = 0;
        file.clusterCount = 0;
        return true;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != file.size) {
        close(fd);
        error = file.hostPath + " changed while the image was built";
        return false;
    }
    // The clusters of a file are contiguous, so it is read straight into
    // its place in the image.
    uint8_t* dst = m_image + m_layout.ClusterOffset(file.firstCluster);
    uint64_t done = 0;
    while (done < file.size) {
        const ssize_t n = read(fd, dst + done, file.size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string why = n < 0 ? std::strerror(errno) : "it ended early";
            close(fd);
            error = file.hostPath + " could not be read: " + why;
            return false;
        }
        done += uint64_t(n);
    }
    close(fd);
    // The rest of the file's last sector is zero.
    const uint64_t tail = (sectorBytes - file.size % sectorBytes) % sectorBytes;
    std::memset(dst + file.size, 0, tail);
    return true;
}

namespace {

// The bytes of the image that a file's data fills: its clusters up to the
// end of its last sector.
void CollectFileData(const CVolumeNode& folder, const CFatLayout& layout,
                     std::vector<std::pair<uint64_t, uint64_t>>& ranges)
{
    for (const CVolumeNode& c : folder.children) {
        if (c.isDirectory) {
            CollectFileData(c, layout, ranges);
        } else if (c.clusterCount > 0 && c.size > 0) {
            const uint64_t begin = layout.ClusterOffset(c.firstCluster);
            ranges.emplace_back(begin, begin + (c.size + sectorBytes - 1) / sectorBytes * sectorBytes);
        }
    }
}

} // namespace

void CImageBuilder::FillOutsideFileData(uint64_t end) const
{
    std::vector<std::pair<uint64_t, uint64_t>> data;
    CollectFileData(m_root, m_layout, data);
    std::sort(data.begin(), data.end());
    uint64_t at = 0;
    for (const auto& [begin, stop] : data) {
        if (at >= end)
            break;
        if (begin > at)
            std::memset(m_image + at, 0xFF, std::min(begin, end) - at);
        at = std::max(at, stop);
    }
    if (at < end)
        std::memset(m_image + at, 0xFF, end - at);
}

void CImageBuilder::WriteFat(const CVolumeNode& folder, CFatTable& fat) const
{
    if (folder.clusterCount > 0)
        fat.SetChain(folder.firstCluster, folder.clusterCount);
    for (const CVolumeNode& c : folder.children) {
        if (c.isDirectory)
            WriteFat(c, fat);
        else if (c.clusterCount > 0)
            fat.SetChain(c.firstCluster, c.clusterCount);
    }
}

void CImageBuilder::WriteFolders(const CVolumeNode& folder, uint32_t parentCluster, bool isRoot)
{
    uint8_t* e = nullptr;
    uint64_t bytes = 0;
    if (isRoot && m_layout.type != FatType::fat32) {
        e = m_image + uint64_t(m_layout.RootDirStart()) * sectorBytes;
        bytes = uint64_t(m_layout.RootDirSectors()) * sectorBytes;
    } else {
        e = m_image + m_layout.ClusterOffset(folder.firstCluster);
        bytes = uint64_t(folder.clusterCount) * m_layout.ClusterBytes();
    }
    // Unused entries are zero: the first zero entry ends the folder.
    std::memset(e, 0, bytes);
    if (isRoot) {
        WriteVolumeLabelEntry(e, volumeLabel);
        e += dirEntryBytes;
    } else {
        WriteDotEntries(e, folder.firstCluster, parentCluster);
        e += 2 * dirEntryBytes;
    }
    for (const CVolumeNode& c : folder.children) {
        if (c.hasLongName) {
            WriteLongNameEntries(e, c.name, ShortNameChecksum(c.shortName));
            e += LongNameEntryCount(c.name.size()) * dirEntryBytes;
        }
        WriteShortEntry(e, c.shortName, c.isDirectory ? attrDirectory : attrArchive, c.firstCluster,
                        c.isDirectory ? 0 : uint32_t(c.size));
        e += dirEntryBytes;
    }
    // A folder of the root names the root as cluster 0 in its "..".
    const uint32_t self = isRoot ? 0 : folder.firstCluster;
    for (const CVolumeNode& c : folder.children) {
        if (c.isDirectory)
            WriteFolders(c, self, false);
    }
}

void CImageBuilder::WriteSystemArea(uint32_t highestCluster)
{
    uint8_t* volume = m_image + uint64_t(m_layout.volumeStart) * sectorBytes;
    std::memset(volume, 0, uint64_t(m_layout.reservedSectors) * sectorBytes);
    WriteBootSector(volume, m_layout, fixedVolumeId, volumeLabel);
    if (m_layout.type != FatType::fat32)
        return;
    // Free clusters: all but those the entries hold.
    const uint32_t usedClusters = ClustersHeld(m_root);
    const uint32_t nextFree = highestCluster < m_layout.LastCluster() ? highestCluster + 1 : 0xFFFFFFFF;
    uint8_t* fsInfo = volume + CFatLayout::fsInfoSector * sectorBytes;
    WriteFsInfoSector(fsInfo, m_layout.clusterCount - usedClusters, nextFree);
    // The backup boot record (boot sector and FSInfo) at sector 6.
    std::memcpy(volume + CFatLayout::backupBootSector * sectorBytes, volume, 2 * sectorBytes);
}

uint32_t CImageBuilder::HighestCluster(const CVolumeNode& folder) const
{
    uint32_t highest = folder.clusterCount > 0 ? folder.firstCluster + folder.clusterCount - 1 : 0;
    for (const CVolumeNode& c : folder.children) {
        const uint32_t h = c.isDirectory ? HighestCluster(c)
                                         : (c.clusterCount > 0 ? c.firstCluster + c.clusterCount - 1 : 0);
        if (h > highest)
            highest = h;
    }
    return highest;
}

uint32_t CImageBuilder::UsedBytes(uint32_t highest) const
{
    // Up to the end of the highest cluster in use, or of the system area
    // (boot sectors, FATs, root folder) when no cluster is: a disk written
    // up to this size holds the whole volume. Rounded up to the next block,
    // one block more, and never past the image.
    const uint64_t endSector = highest >= 2
        ? uint64_t(m_layout.DataStart()) + uint64_t(highest - 1) * m_layout.sectorsPerCluster
        : uint64_t(m_layout.DataStart());
    uint64_t used = (endSector * sectorBytes + usedBlockBytes - 1) / usedBlockBytes * usedBlockBytes + usedBlockBytes;
    if (used > m_imageBytes)
        used = m_imageBytes;
    return uint32_t(used);
}

bool WriteImageFile(const std::string& folder, const uint8_t* image, uint32_t bytes, std::string& error)
{
    // The editor names the folder "IMG"; a folder of that name in any case
    // is the one, since projects come from case-insensitive file systems.
    std::string dir;
    if (DIR* d = opendir(folder.c_str())) {
        std::set<std::string> candidates;
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (IsImageFolderName(name))
                candidates.insert(name);
        }
        closedir(d);
        for (const std::string& name : candidates) {
            struct stat st {};
            if (stat(JoinPath(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                dir = JoinPath(folder, name);
                break;
            }
        }
    }
    if (dir.empty()) {
        dir = JoinPath(folder, "IMG");
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
            error = "cannot create " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    const std::string target = JoinPath(dir, imageFileName);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = "cannot create " + target + ": " + std::strerror(errno);
        return false;
    }
    uint64_t done = 0;
    bool ok = true;
    while (ok && done < bytes) {
        const ssize_t n = write(fd, image + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += uint64_t(n);
    }
    if (!ok)
        error = "cannot write " + target + ": " + std::strerror(errno);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = "cannot write " + target + ": " + std::strerror(errno);
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = "cannot replace " + target + ": " + std::strerror(errno);
    }
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

} // namespace sectorpress
