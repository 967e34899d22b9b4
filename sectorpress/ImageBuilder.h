#pragma once
// Builds a FAT volume image of a host folder in a caller's memory buffer.
//
// One builder is one image: it keeps everything it needs itself, so builds
// of different images never share state. The build runs in phases that
// first compute and then write:
//   probe    read the host folder tree (names, sizes)
//   format   choose the partition rule, the cluster size and the layout
//   lay out  short names, directory sizes, the clusters of every entry
//   write    file data, the 0xFF fill around it, partition table, FAT,
//            directories, boot sectors
//   finish   the used size, the image file
// Any failure stops the build with result 0 and a line on the diagnostics
// stream; a result other than 0 means every file is on the volume in full,
// but for a file that cannot be opened at all: it is stored empty, and the
// diagnostics stream says so.
#include "BootSector.h"
#include "HostFolder.h"
#include "PartitionTable.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace sectorpress {

// The volume label, blank padded to the 11 bytes of the label fields.
constexpr char volumeLabel[12] = "QUOREL     ";

// The image file, in the folder's image subfolder.
constexpr char imageFileName[] = "Project_Image.img";

// What of the caller's buffer a build writes. Every byte that holds no
// data reads 0xFF, like erased flash; the used part is the same either way.
enum class ImageFill {
    WholeImage, // the whole buffer: past the used size it reads 0xFF
    UsedPart,   // only up to the used size: the bytes past it stay as they
                // were, and pages of a fresh buffer there are never touched
};

class CImageBuilder {
public:
    // `image` holds `imageBytes` bytes and stays the caller's.
    CImageBuilder(uint8_t* image, uint64_t imageBytes, FILE* diagnostics = stderr);

    // Builds the image from `folder` with a partition table of `count`
    // partitions of the given byte sizes (a single volume when `count` is 1),
    // and with `writeImageFile` stores its used part as the image file.
    // Returns the used size in bytes, or 0 on failure (the whole buffer then
    // reads 0xFF with ImageFill::WholeImage).
    uint32_t Build(const uint32_t* partitionBytes, int count, const std::string& folder, bool writeImageFile,
                   ImageFill fill = ImageFill::WholeImage);

    // The layout of the volume once formatted (tests).
    const CFatLayout& Layout() const { return m_layout; }

private:
    bool Fail(const std::string& reason);
    uint32_t BuildVolume(const uint32_t* partitionBytes, int count, const std::string& folder, bool writeImageFile,
                         ImageFill fill);
    bool Format(const uint32_t* partitionBytes, int count);
    bool AssignShortNames(CVolumeNode& folder);
    bool SizeFolder(CVolumeNode& folder, bool isRoot);
    bool AllocateClusters(CVolumeNode& folder);
    // Reads every file into its clusters, on several threads.
    bool CopyFiles(CVolumeNode& folder);
    // One file; false with why in `error`. A file that cannot be opened is
    // stored empty, `note` saying so.
    bool CopyFile(CVolumeNode& file, std::string& error, std::string& note) const;
    // 0xFF over the bytes below `end` that no file's data covers.
    void FillOutsideFileData(uint64_t end) const;
    void WriteFat(const CVolumeNode& folder, class CFatTable& fat) const;
    void WriteFolders(const CVolumeNode& folder, uint32_t parentCluster, bool isRoot);
    void WriteSystemArea(uint32_t highestCluster);
    // The highest cluster that an entry holds, 0 when none holds any.
    uint32_t HighestCluster(const CVolumeNode& folder) const;
    uint32_t UsedBytes(uint32_t highestCluster) const;

    uint8_t* m_image;
    uint64_t m_imageBytes;
    FILE* m_diagnostics;
    CFatLayout m_layout;
    // The partition table, written with the system area when partitioned.
    bool m_partitioned = false;
    CPartitionTable m_table{};
    CVolumeNode m_root;
    uint32_t m_nextCluster = 2;
};

// Stores the first `bytes` bytes of `image` as the image file in the image
// subfolder of `folder` (an existing "img" folder in any case, else a new
// "IMG"), through a temporary file that replaces the old one only when it
// is complete. False when that fails.
bool WriteImageFile(const std::string& folder, const uint8_t* image, uint32_t bytes, std::string& error);

} // namespace sectorpress
