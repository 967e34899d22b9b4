/*
 * Walks a host folder recursively and turns it into a tree of volume nodes. Each level is listed
 * and sorted first; its entries are then checked, matched by volume name against the nodes already
 * there, and added or merged. File contents are not read here, only names, sizes and paths. A name
 * or size the volume cannot hold ends the whole walk with false, while entries that cannot be
 * examined are skipped.
 */
#include "HostFolder.h"

#include "LongName.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unordered_map>

namespace sectorpress {

namespace {

// Files of the root, of its folders and of their folders are copied; a
// folder listed at the third level is left out.
constexpr int deepestFolderLevel = 1;

// The volume's form of a host name: a-z upper-cased, trailing dots and
// blanks dropped (FAT keeps neither), UTF-8 decoded.
bool VolumeName(const std::string& hostName, std::u16string& name)
{
    std::string upper = hostName;
    // Working byte by byte is enough: the UTF-8 bytes of non-ASCII letters are all above 0x7F and
    // pass unchanged.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    while (!upper.empty() && (upper.back() == '.' || upper.back() == ' '))
        upper.pop_back();
    return DecodeUtf8(upper, name) && IsStorableName(name);
}

std::vector<std::string> SortedListing(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened counts as empty rather than as an error.
    if (!dir)
        return names;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || IsImageFolderName(name) || IsEditorBookkeepingName(name))
            continue;
        names.push_back(name);
    }
    closedir(dir);
    // Byte order puts "A.txt" before "a.txt", so of these two files the lower-case one ends up
    // stored.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadLevel(const std::string& folder, int level, CVolumeNode& parent, std::string& error)
{
    // Holds positions, not pointers, because growing the children vector may move the nodes. It
    // starts from the existing children, since a merged folder is read into a node already filled.
    std::unordered_map<std::u16string, size_t> byName;
    for (size_t i = 0; i < parent.children.size(); ++i)
        byName.emplace(parent.children[i].name, i);

    for (const std::string& hostName : SortedListing(folder)) {
        const std::string path = JoinPath(folder, hostName);
        struct stat st {};
        if (stat(path.c_str(), &st) != 0)
            continue;
        const bool isDir = S_ISDIR(st.st_mode);
        if (!isDir && !S_ISREG(st.st_mode))
            continue;
        // Entries of the root are level 0: folder a/b is listed at level 1 and kept, folder a/b/c
        // at level 2 and dropped.
        if (isDir && level > deepestFolderLevel)
            continue;
        std::u16string name;
        if (!VolumeName(hostName, name)) {
            error = "the name of " + path + " cannot be stored on a FAT volume";
            return false;
        }
        if (!isDir && uint64_t(st.st_size) > 0xFFFFFFFFu) {
            error = path + " is larger than a FAT file can be";
            return false;
        }
        const auto known = byName.find(name);
        CVolumeNode* node = nullptr;
        if (known != byName.end()) {
            node = &parent.children[known->second];
            // When a file and a folder share a volume name, the one sorted first stays.
            if (node->isDirectory != isDir)
                continue;
        } else {
            byName.emplace(name, parent.children.size());
            parent.children.emplace_back();
            node = &parent.children.back();
            node->name = name;
            node->isDirectory = isDir;
        }
        node->hostPath = path;
        if (isDir) {
            // The node reference stays valid during the recursion, which grows only the node's own
            // subtree.
            if (!ReadLevel(path, level + 1, *node, error))
                return false;
        } else {
            node->size = uint64_t(st.st_size);
        }
    }
    return true;
}

} // namespace

bool IsEditorBookkeepingName(const std::string& name) { return name.rfind(".velquin-", 0) == 0; }

bool IsImageFolderName(const std::string& name)
{
    // Setting bit 0x20 folds the case: 'I' is 0x49 and becomes 0x69, which is 'i'.
    return name.size() == 3 && (name[0] | 0x20) == 'i' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'g';
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // Adding a slash here would turn a relative name into one at the file system root.
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool ReadHostFolder(const std::string& folder, CVolumeNode& root, std::string& error)
{
    root.isDirectory = true;
    root.hostPath = folder;
    return ReadLevel(folder, 0, root, error);
}

} // namespace sectorpress
