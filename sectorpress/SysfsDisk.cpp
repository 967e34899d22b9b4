/*
 * Gathers what sysfs says about one disk (flags, identification strings, device numbers) and finds
 * where given device numbers are mounted. The two public functions share no state: ReadSysfsDisk
 * yields dev_t values that a caller can hand to MountPointsOf. Both build them from "major:minor"
 * text with ParseDeviceNumber, so the values compare equal. A missing attribute file doesn't fail
 * the read but leaves an empty or default value.
 */
#include "SysfsDisk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace sectorpress {

namespace {

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Takes text such as "8:17", giving major 8 and minor 17. On failure `device` keeps the caller's
// value.
bool ParseDeviceNumber(const std::string& text, dev_t& device)
{
    unsigned major = 0;
    unsigned minor = 0;
    char colon = 0;
    std::istringstream in(text);
    if (!(in >> major >> colon >> minor) || colon != ':')
        return false;
    device = makedev(major, minor);
    return true;
}

// Whether one of the path's folders below the sysfs root is a USB bus
// ("usb1", "usb2", ...): the disk then hangs off a USB host controller.
bool OnUsbBus(const std::string& sysfsRoot, const std::string& diskPath)
{
    char resolved[PATH_MAX];
    char root[PATH_MAX];
    // Entries under block/ are normally links into the device tree, so only the resolved path
    // shows the bus folders. The root is resolved too, or the prefix test below would fail for a
    // root reached through a link.
    if (!realpath(diskPath.c_str(), resolved) || !realpath(sysfsRoot.c_str(), root))
        return false;
    std::string path = resolved;
    const std::string prefix = std::string(root) + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::istringstream parts(path.substr(prefix.size()));
    std::string part;
    while (std::getline(parts, part, '/')) {
        // At least one digit must follow: "usb1" matches, "usb" and "usbmon" don't.
        if (part.size() > 3 && part.compare(0, 3, "usb") == 0 &&
            std::all_of(part.begin() + 3, part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

// Undoes the octal escapes (\040 for a blank and so on) of mountinfo.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The bound ensures three characters follow the backslash; a shorter or non-octal tail is
        // copied unchanged.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string digits = s.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // For \040 this is 4 * 8 = 32, a blank.
                out += char(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

bool ReadSysfsDisk(const std::string& sysfsRoot, const std::string& name, CSysfsDisk& disk)
{
    disk = CSysfsDisk();
    disk.name = name;
    const std::string dir = sysfsRoot + "/block/" + name;
    struct stat st {};
    // Refusing a slash keeps the name a single folder directly under block/.
    if (name.empty() || name.find('/') != std::string::npos || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    disk.removable = ReadLine(dir + "/removable") == "1";
    disk.usb = OnUsbBus(sysfsRoot, dir);
    ParseDeviceNumber(ReadLine(dir + "/dev"), disk.device);
    disk.vendor = ReadLine(dir + "/device/vendor");
    disk.model = ReadLine(dir + "/device/model");
    if (DIR* d = opendir(dir.c_str())) {
        std::vector<std::string> names;
        while (const dirent* e = readdir(d)) {
            const std::string entry = e->d_name;
            if (entry != "." && entry != "..")
                names.push_back(entry);
        }
        closedir(d);
        // readdir promises no order; sorting makes the partition list repeatable, by text, so
        // sdb10 precedes sdb2.
        std::sort(names.begin(), names.end());
        for (const std::string& entry : names) {
            const std::string part = dir + "/" + entry;
            dev_t device = 0;
            // Only a partition's folder has a "partition" file, which skips others such as queue.
            if (stat((part + "/partition").c_str(), &st) == 0 && ParseDeviceNumber(ReadLine(part + "/dev"), device))
                disk.partitions.push_back(device);
        }
    }
    return true;
}

std::vector<std::string> MountPointsOf(const std::string& mountInfoPath, const std::vector<dev_t>& devices)
{
    // A mountinfo line: mount id, parent id, major:minor, root, mount
    // point, options, ...
    std::vector<std::string> points;
    std::ifstream in(mountInfoPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, number, root, point;
        if (!(fields >> id >> parent >> number >> root >> point))
            continue;
        dev_t device = 0;
        if (!ParseDeviceNumber(number, device))
            continue;
        if (std::find(devices.begin(), devices.end(), device) != devices.end())
            points.push_back(Unescape(point));
    }
    // A later mount may sit inside an earlier one, which stays busy until the inner one is gone.
    std::reverse(points.begin(), points.end());
    return points;
}

} // namespace sectorpress
