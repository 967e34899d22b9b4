/*
 * Gives callers numbered handles to disks and runs sector reads, writes, identification and volume
 * control through them. The open calls put a device into a locked table, and later calls look it
 * up there by its handle. Commands go to the disk as SCSI first; once a device turns out not to
 * take them, a flag on it sends later calls to the block layer. Reads use the sector size left by
 * the latest GetUDiskInfo call, whichever handle that was for, so call it for the disk about to be
 * read. Writes instead depend on a check of the device itself, made before its first write.
 */
#include "RawDiskApi.h"

#include "HostFolder.h"
#include "sectorpress.h"
#include "ScsiCommand.h"
#include "SysfsDisk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sectorpress {

namespace {

// The module's disk is written in sectors of this size: those of its image.
constexpr uint32_t imageSectorBytes = 512;

// READ(10) counts blocks in 16 bits.
constexpr uint32_t maxRead10Blocks = 0xFFFF;

// These four texts go to the environment's `out` stream; refusals and detailed error reasons go to
// `err`.
constexpr char openFailed[] = "打开设备错误\n";
constexpr char commandFailed[] = "发送命令失败";
constexpr char readFailed[] = "读取U盘数据失败\r\n";
constexpr char noScsiGeometry[] = "the disk takes no SCSI commands: its size and sector size come from the block layer\n";

// The standard INQUIRY data the kernel keeps of a disk in sysfs (it asked
// the disk when it attached it): the removable-medium bit and the vendor
// and product identification, blank-padded.
void InquiryFromSysfs(const CSysfsDisk& disk, uint8_t* inquiry36)
{
    std::memset(inquiry36, 0, standardInquiryBytes);
    inquiry36[1] = disk.removable ? 0x80 : 0;
    // Blanks cover both text fields, 8 bytes of vendor and 16 of product, so shorter strings end
    // up padded and longer ones are cut. The bytes after them stay zero.
    std::memset(inquiry36 + 8, ' ', 24);
    std::memcpy(inquiry36 + 8, disk.vendor.data(), std::min<size_t>(disk.vendor.size(), 8));
    std::memcpy(inquiry36 + 16, disk.model.data(), std::min<size_t>(disk.model.size(), 16));
}

// Matches just the one reserved value. A handle that was closed or never given out is found out by
// Find, which returns null for it.
bool IsInvalid(void* handle) { return handle == SECTORPRESS_INVALID_HANDLE; }

} // namespace

// 'C' and 'c' both give "sdc". Anything but a letter gives an empty name, which OpenDisk turns
// into a failed open.
std::string DiskNameOfLetter(char letter)
{
    // Drive letters name the same drive in either case.
    const char lower = letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter;
    if (lower < 'a' || lower > 'z')
        return {};
    return std::string("sd") + lower;
}

CDiskEnvironment CDiskEnvironment::System()
{
    CDiskEnvironment env;
    struct stat st {};
    // st_dev is the device number of the file system that holds "/", which IsSystemDisk compares
    // with a disk and its partitions.
    if (stat("/", &st) == 0)
        env.systemDevice = st.st_dev;
    return env;
}

CRawDiskApi::CRawDiskApi(CDiskEnvironment environment) : m_env(std::move(environment)) {}

CRawDiskApi::~CRawDiskApi() = default;

// Hands out a shared pointer, not a reference: if CloseUdisk removes the entry while a call is
// still at work, the device lives on until that call ends. The lock covers just the lookup, not
// the disk access that follows.
std::shared_ptr<CDiskDevice> CRawDiskApi::Find(void* handle)
{
    std::lock_guard<std::mutex> lock(m_handlesLock);
    const auto it = m_handles.find(reinterpret_cast<uintptr_t>(handle));
    return it == m_handles.end() ? nullptr : it->second;
}

// Takes ownership of the device. A null device gives a null handle, so the result of an open can
// be passed straight in. Ids count up and are not handed out again after a close, so a stale
// handle finds nothing instead of another disk.
void* CRawDiskApi::Keep(std::unique_ptr<CDiskDevice> device)
{
    if (!device)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_handlesLock);
    const uintptr_t id = m_nextHandle++;
    m_handles.emplace(id, std::shared_ptr<CDiskDevice>(std::move(device)));
    return reinterpret_cast<void*>(id);
}

std::unique_ptr<CDiskDevice> CRawDiskApi::OpenDisk(const std::string& name)
{
    // Sets errno as a failed open would, because GetPhysicalDriveFromPartitionLetter prints it.
    if (name.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return CDiskDevice::Open(JoinPath(m_env.devRoot, name), name, m_env.transports);
}

void* CRawDiskApi::OpenUdisk(char letter)
{
    // Characters below 'A' (in upper case) name no drive at all.
    const unsigned char c = static_cast<unsigned char>(letter);
    const unsigned char upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    // These characters are turned away without a message. Others that are no letters, such as '[',
    // pass here, get an empty name from DiskNameOfLetter and end with the open error text.
    if (upper < 'A' || c >= 0x80)
        return nullptr;
    void* handle = Keep(OpenDisk(DiskNameOfLetter(letter)));
    if (!handle)
        std::fputs(openFailed, m_env.out);
    return handle;
}

void* CRawDiskApi::OpenUdiskDescriptor(int fd, char letter)
{
    const std::string name = DiskNameOfLetter(letter);
    if (fd < 0 || name.empty()) {
        // No device will take over this descriptor, so it is closed here.
        if (fd >= 0)
            close(fd);
        std::fputs(openFailed, m_env.out);
        return nullptr;
    }
    void* handle = Keep(CDiskDevice::Adopt(fd, JoinPath(m_env.devRoot, name), name, m_env.transports));
    if (!handle)
        std::fputs(openFailed, m_env.out);
    return handle;
}

// Goes by the disk name and returns the first handed-over device in the table that bears it, or
// null.
std::shared_ptr<CDiskDevice> CRawDiskApi::FindHandedOver(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_handlesLock);
    for (const auto& [id, device] : m_handles) {
        if (device->IsHandedOver() && device->Name() == name)
            return device;
    }
    return nullptr;
}

void* CRawDiskApi::OpenUdiskphy(int driveNumber)
{
    void* handle = nullptr;
    // Drive numbers 0 to 25 stand for "sda" to "sdz"; the bounds keep the character sum below
    // within the letters.
    if (driveNumber >= 0 && driveNumber < 26) {
        const std::string name = DiskNameOfLetter(char('a' + driveNumber));
        // A disk the system's disk service opened for this user is opened
        // again through its descriptor.
        if (const std::shared_ptr<CDiskDevice> handedOver = FindHandedOver(name))
            handle = Keep(handedOver->Duplicate());
        else
            handle = Keep(OpenDisk(name));
    }
    if (!handle)
        std::fputs(openFailed, m_env.out);
    return handle;
}

// Opens the disk just to learn whether it can be opened; the device is released again on return
// and no handle is made.
int CRawDiskApi::GetPhysicalDriveFromPartitionLetter(char letter)
{
    const std::unique_ptr<CDiskDevice> device = OpenDisk(DiskNameOfLetter(letter));
    if (!device) {
        std::fprintf(m_env.err, "CreateFile() Error: %ld\n", long(errno));
        return -1;
    }
    // The name comes from DiskNameOfLetter, so its third character is the drive letter: "sdc"
    // gives 2.
    return device->Name()[2] - 'a';
}

int CRawDiskApi::GetPhysicalDriveFromPartitionHandle(void* volume)
{
    if (IsInvalid(volume)) {
        std::fputs("invalid Handle \n", m_env.err);
        return -1;
    }
    const std::shared_ptr<CDiskDevice> device = Find(volume);
    if (!device) {
        std::fprintf(m_env.err, "IOCTL_STORAGE_GET_DEVICE_NUMBER Error: %ld\n", long(EBADF));
        return -1;
    }
    return device->Name()[2] - 'a';
}

// Clears the shared answer buffer first, so that after a short answer the rest reads zero and not
// as data of an earlier command. `inquiry36` may be null when only success matters, and it is left
// alone on failure.
int CRawDiskApi::GetUDiskInquiryInfo(void* handle, uint8_t* inquiry36)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    std::memset(m_commandData, 0, sizeof m_commandData);
    if (!device || device->Scsi().DataIn(InquiryCdb(), m_commandData, inquiryAllocationBytes) < 0) {
        std::fputs(commandFailed, m_env.out);
        return 0;
    }
    if (inquiry36)
        std::memcpy(inquiry36, m_commandData, standardInquiryBytes);
    return 1;
}

// Asks by READ CAPACITY(10) and turns to the block layer only for a disk that takes no SCSI
// commands. `answer8` is not filled on the block layer path, so callers use `sectors` and
// `blockLength`.
bool CRawDiskApi::Capacity(CDiskDevice& device, uint8_t* answer8, uint64_t& sectors, uint32_t& blockLength)
{
    if (!device.m_takesNoScsi) {
        const int64_t answered = device.Scsi().DataIn(ReadCapacity10Cdb(), answer8, readCapacityBytes);
        if (answered >= int64_t(readCapacityBytes)) {
            const CCapacity capacity = ParseCapacity(answer8);
            // The answer names the last block, not the count: 7999 means 8000 sectors. The sum is
            // done in 64 bits so that 0xFFFFFFFF does not wrap to 0.
            sectors = uint64_t(capacity.lastLba) + 1;
            blockLength = capacity.blockLength;
            return true;
        }
        // A disk that fails the command has no known size; only one that
        // takes no SCSI commands at all is asked through the block layer.
        if (answered != scsiNotTaken)
            return false;
        // Remembered on the device, so later calls skip the SCSI attempt.
        device.m_takesNoScsi = true;
    }
    uint64_t bytes = 0;
    int error = 0;
    if (!device.BlockGeometry(bytes, blockLength, error)) {
        std::fprintf(m_env.err, "sectorpress: the block layer gives no size of %s: %s\n", device.Path().c_str(),
                     std::strerror(error));
        return false;
    }
    sectors = bytes / blockLength;
    return true;
}

// Besides answering the caller, this sets the sector size that ReadSector works with. A failure
// sets it to 0, and reads then fail until a later call succeeds.
int CRawDiskApi::GetUDiskInfo(void* handle, int* sizeMiB)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    std::memset(m_commandData, 0, sizeof m_commandData);
    uint64_t sectors = 0;
    uint32_t blockLength = 0;
    if (!device || !Capacity(*device, m_commandData, sectors, blockLength)) {
        // No capacity: nothing may be taken from an earlier answer.
        m_sectorCount = 0;
        m_bytesPerSector = 0;
        if (sizeMiB)
            *sizeMiB = 0;
        std::fputs(commandFailed, m_env.out);
        return 0;
    }
    m_sectorCount = int32_t(uint32_t(sectors));
    m_bytesPerSector = int32_t(blockLength);
    if (sizeMiB) {
        // Rounds down: 8,000,000 sectors of 512 bytes are 3906.25 MiB and give 3906. The cap keeps
        // the value within an int.
        const uint64_t mib = sectors * blockLength / (1024 * 1024);
        *sizeMiB = int(std::min<uint64_t>(mib, INT_MAX));
    }
    if (device->m_takesNoScsi)
        std::fputs(noScsiGeometry, m_env.out);
    std::fprintf(m_env.out, "sectors=%d bytesPreSector=%d\n", m_sectorCount, m_bytesPerSector);
    // A separate success value tells the caller that the size came from the block layer.
    return device->m_takesNoScsi ? SECTORPRESS_INFO_BLOCK_LAYER : 1;
}

bool CRawDiskApi::IsSystemDisk(const CSysfsDisk& disk) const
{
    if (!m_env.systemDevice)
        return false;
    // The root file system usually lies on a partition, whose device number differs from that of
    // the whole disk, so both are compared.
    return disk.device == *m_env.systemDevice ||
           std::find(disk.partitions.begin(), disk.partitions.end(), *m_env.systemDevice) != disk.partitions.end();
}

// Filters by what sysfs says first, so that disks which are not removable, not on USB or hold the
// root file system are neither opened nor sent a command. Returns the letter of the first match,
// or 0 when the letters run out.
char CRawDiskApi::Scan()
{
    for (; m_searchLetter <= 'z'; ++m_searchLetter) {
        const std::string name = DiskNameOfLetter(m_searchLetter);
        CSysfsDisk disk;
        if (name.empty() || !ReadSysfsDisk(m_env.sysfsRoot, name, disk) || !disk.removable || !disk.usb ||
            IsSystemDisk(disk))
            continue;
        void* handle = Keep(OpenDisk(name));
        if (!handle) {
            std::fputs(openFailed, m_env.out);
            continue;
        }
        int sizeMiB = 0;
        uint8_t inquiry[standardInquiryBytes];
        // Also replaces the stored sector size and count, so after a search they belong to the
        // last disk probed.
        GetUDiskInfo(handle, &sizeMiB);
        // `inquiry` is not initialised; it is examined only after GetUDiskInquiryInfo has
        // succeeded and filled it.
        const bool found = GetUDiskInquiryInfo(handle, inquiry) && IsModuleInquiry(inquiry);
        // Closed whether or not it matched: the caller gets a letter and opens the disk itself.
        CloseUdisk(handle);
        if (found)
            return m_searchLetter;
    }
    return 0;
}

// Starts over from 'a', whatever an earlier search left behind.
char CRawDiskApi::SearchQuorelDisk()
{
    m_searchLetter = 'a';
    return Scan();
}

char CRawDiskApi::SearchNextQuorelDisk() { return Scan(); }

int CRawDiskApi::ReadSector(void* handle, void* buffer, uint32_t lba, uint32_t count)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    // Computed in 64 bits so the limit test below sees the true product; the SCSI call takes the
    // length as 32 bits.
    const uint64_t bytes = uint64_t(count) * uint32_t(std::max(m_bytesPerSector, 0));
    // Without a known sector size nothing can be read.
    bool read = device && buffer && m_bytesPerSector > 0 && count <= maxRead10Blocks && bytes <= UINT32_MAX;
    if (read) {
        uint8_t* data = static_cast<uint8_t*>(buffer);
        int64_t answered = scsiNotTaken;
        if (!device->m_takesNoScsi)
            answered = device->Scsi().DataIn(Read10Cdb(lba, uint16_t(count)), data, uint32_t(bytes));
        // The same read is done again through the descriptor, at a byte offset: sector 2048 of 512
        // bytes starts at 1,048,576. A SCSI command that was taken but failed is not retried this
        // way.
        if (answered == scsiNotTaken) {
            device->m_takesNoScsi = true;
            int error = 0;
            read = device->ReadAt(uint64_t(lba) * uint32_t(m_bytesPerSector), data, bytes, error);
        } else {
            // A transfer shorter than asked for counts as a failure.
            read = answered == int64_t(bytes);
        }
    }
    if (!read) {
        std::fputs(readFailed, m_env.out);
        return 0;
    }
    return 1;
}

// Returns false so that a check can report and fail in one statement. It changes nothing on the
// device, so a refused disk is checked again at the next write.
bool CRawDiskApi::Refuse(const CDiskDevice& device, const std::string& reason)
{
    std::fprintf(m_env.err, "sectorpress: refused to write to %s: %s\n", device.Path().c_str(), reason.c_str());
    return false;
}

bool CRawDiskApi::CheckWriteTarget(CDiskDevice& device)
{
    // Checked on the open descriptor right before the first write, so that
    // only the module's own disk is ever written: a removable disk on a USB
    // bus, the same device that sysfs describes, identifying itself as the
    // module, with the sector size of the image.
    CSysfsDisk disk;
    if (!ReadSysfsDisk(m_env.sysfsRoot, device.Name(), disk))
        return Refuse(device, "the system does not know the disk " + device.Name());
    if (!disk.removable || !disk.usb)
        return Refuse(device, "it is not a removable USB disk");
    if (IsSystemDisk(disk))
        return Refuse(device, "it holds the system's root file system");
    // sysfs is asked by name, but the descriptor stays with the device it was opened on. The
    // numbers differ when the name has passed to another disk since. A descriptor that is no block
    // device has no such number to compare.
    if (device.IsBlockDevice() && device.DeviceNumber() != disk.device)
        return Refuse(device, "the open device is not the disk " + device.Name());
    uint8_t inquiry[inquiryAllocationBytes] = {};
    const int64_t answered =
        device.m_takesNoScsi ? scsiNotTaken : device.Scsi().DataIn(InquiryCdb(), inquiry, inquiryAllocationBytes);
    if (answered == scsiNotTaken) {
        // A disk that takes no SCSI commands is known by what the kernel
        // keeps of its identity.
        device.m_takesNoScsi = true;
        InquiryFromSysfs(disk, inquiry);
    } else if (answered < int64_t(standardInquiryBytes)) {
        return Refuse(device, "it does not answer the SCSI INQUIRY command");
    }
    if (!IsModuleInquiry(inquiry))
        return Refuse(device, "its SCSI identity is not that of the display module");
    uint8_t answer[readCapacityBytes] = {};
    uint64_t sectors = 0;
    uint32_t blockLength = 0;
    if (!Capacity(device, answer, sectors, blockLength))
        return Refuse(device, "it does not report its capacity");
    if (blockLength != imageSectorBytes)
        return Refuse(device, "its sectors have " + std::to_string(blockLength) + " bytes, not " +
                                  std::to_string(imageSectorBytes));
    // Sets the limit that WriteSector tests each request against, capped to what 32 bits hold. It
    // is stored together with the permission, which spares later writes on this device the checks.
    device.m_writableSectors = uint32_t(std::min<uint64_t>(sectors, UINT32_MAX));
    device.m_writeAllowed = true;
    return true;
}

int CRawDiskApi::WriteSector(void* handle, const void* buffer, uint32_t lba, uint32_t count)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    if (!device || !buffer) {
        std::fprintf(m_env.err, "WriteSector: no disk to write %u sectors to\n", count);
        return 0;
    }
    if (!device->m_writeAllowed && !CheckWriteTarget(*device))
        return 0;
    // The sum is done in 64 bits so it cannot wrap. On a disk of 8000 sectors, one sector at 7999
    // ends at 8000 and passes; two would end at 8001 and are refused.
    if (uint64_t(lba) + count > device->m_writableSectors) {
        Refuse(*device, "sectors " + std::to_string(lba) + " to " + std::to_string(uint64_t(lba) + count - 1) +
                            " lie beyond the end of the disk (" + std::to_string(device->m_writableSectors) +
                            " sectors)");
        return 0;
    }
    // Uses the fixed image sector size and not the one from GetUDiskInfo; CheckWriteTarget has
    // made sure that the disk has the same.
    const uint64_t bytes = uint64_t(count) * imageSectorBytes;
    uint64_t written = 0;
    int error = 0;
    if (!device->WriteAt(uint64_t(lba) * imageSectorBytes, static_cast<const uint8_t*>(buffer), bytes, written,
                         error)) {
        std::fprintf(m_env.err, "WriteSector: %llu of %llu bytes written, error %d\n",
                     static_cast<unsigned long long>(written), static_cast<unsigned long long>(bytes), error);
        return 0;
    }
    return 1;
}

// Returns 0 or an errno value. An unmount function in the environment takes the place of the
// system call. Flags of 0 ask for a plain unmount, which fails with EBUSY while the file system is
// in use.
int CRawDiskApi::Unmount(const std::string& mountPoint)
{
    if (m_env.unmount)
        return m_env.unmount(mountPoint);
    return umount2(mountPoint.c_str(), 0) == 0 ? 0 : errno;
}

bool CRawDiskApi::UnmountPartitions(CDiskDevice& device)
{
    CSysfsDisk disk;
    std::vector<dev_t> devices;
    if (ReadSysfsDisk(m_env.sysfsRoot, device.Name(), disk)) {
        devices = disk.partitions;
        // The whole disk is listed too, since a file system can lie on it directly without a
        // partition table.
        devices.push_back(disk.device);
    }
    if (device.IsBlockDevice())
        devices.push_back(device.DeviceNumber());
    bool ok = true;
    // Goes on after a failure so that the remaining mount points are still tried; one failure is
    // enough to make the result false.
    for (const std::string& point : MountPointsOf(m_env.mountInfoPath, devices)) {
        if (const int error = Unmount(point)) {
            std::fprintf(m_env.err, "sectorpress: cannot unmount %s: %s\n", point.c_str(), std::strerror(error));
            ok = false;
        }
    }
    return ok;
}

// Unmounts first and does not try the claim if a file system stays mounted. A disk this handle
// already claims counts as success, so the call can be repeated.
int CRawDiskApi::LockVolume(void* handle)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    if (!device || !UnmountPartitions(*device))
        return 0;
    int error = 0;
    if (!device->IsExclusive() && !device->SetExclusive(true, error)) {
        std::fprintf(m_env.err, "sectorpress: cannot claim %s: %s\n", device->Path().c_str(), std::strerror(error));
        return 0;
    }
    return 1;
}

int CRawDiskApi::DismountVolume(void* handle)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    if (!device)
        return 0;
    // A failed unmount does not stop the flush, but the result is then 0 all the same.
    const bool unmounted = UnmountPartitions(*device);
    int error = 0;
    // The cache is dropped only after a successful flush, so that written data reaches the disk
    // first.
    const bool flushed = device->Flush(error) && device->DropCache(error);
    return unmounted && flushed;
}

// Returns 0 for a disk that is not claimed. Once the claim is given up the result is 1, even if
// reading the partitions again fails, which is just reported.
int CRawDiskApi::UnlockVolume(void* handle)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    int error = 0;
    if (!device || !device->IsExclusive() || !device->SetExclusive(false, error))
        return 0;
    // The kernel reads the new partition table now that the disk is free.
    if (!device->RereadPartitions(error))
        std::fprintf(m_env.err, "sectorpress: the partitions of %s were not read again: %s\n",
                     device->Path().c_str(), std::strerror(error));
    return 1;
}

int CRawDiskApi::FlushUdisk(void* handle)
{
    const std::shared_ptr<CDiskDevice> device = Find(handle);
    int error = 0;
    return device && device->Flush(error);
}

// The handle is gone after this call even when the flush fails and the result is 0; closing it a
// second time also gives 0.
int CRawDiskApi::CloseUdisk(void* handle)
{
    std::shared_ptr<CDiskDevice> device;
    {
        std::lock_guard<std::mutex> lock(m_handlesLock);
        const auto it = m_handles.find(reinterpret_cast<uintptr_t>(handle));
        if (it == m_handles.end())
            return 0;
        // The entry leaves the table under the lock, but the flush runs after it is released, so a
        // slow disk does not hold up calls on other handles.
        device = std::move(it->second);
        m_handles.erase(it);
    }
    int error = 0;
    return device->Flush(error);
}

} // namespace sectorpress
