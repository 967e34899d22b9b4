#pragma once
// The host folder to be copied, read into a tree before anything is
// written: names in the form the volume stores them, sizes, and the host
// paths the data is read from later.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sectorpress {

struct CVolumeNode {
    std::string hostPath;     // the entry's own path on the host
    std::u16string name;      // its name on the volume: upper-cased a-z
    bool isDirectory = false;
    uint64_t size = 0;        // bytes, files only
    std::vector<CVolumeNode> children; // folders only, in listing order

    // Set when the volume is laid out.
    uint8_t shortName[11] = {};
    bool hasLongName = false;
    uint32_t firstCluster = 0;
    uint32_t clusterCount = 0;
};

// Reads `folder` into `root` (whose children it fills). Entries are taken
// in sorted name order so that the same folder always gives the same image.
// Left out: "." and "..", every entry named "img" in any case (the image
// file's own folder), the editor's own files (IsEditorBookkeepingName), anything that is neither a file nor a folder, and
// folders below the second level (the files after them are kept). Names
// that differ only in case become one name on the volume: the later file
// replaces the earlier one, folders are merged. Returns false, with the
// reason in `error`, for an entry the volume cannot hold.
bool ReadHostFolder(const std::string& folder, CVolumeNode& root, std::string& error);

// Whether a name is one of the editor's own temporary or bookkeeping files
// (".velquin-..."), which are never the module's.
bool IsEditorBookkeepingName(const std::string& name);

// Whether a name is "img" in any letter case.
bool IsImageFolderName(const std::string& name);

// `folder` joined with `name` by exactly one "/".
std::string JoinPath(const std::string& folder, const std::string& name);

} // namespace sectorpress
