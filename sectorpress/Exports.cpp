// The exported C functions of the library: thin doors to the image builder
// and to the raw disk access.
#include "sectorpress.h"

#include "ImageBuilder.h"
#include "RawDiskApi.h"

namespace {

// The raw disk state of the process: geometry, search position, handles.
sectorpress::CRawDiskApi& Disks()
{
    // Constructed by the first call that reaches a disk function, so building images alone does
    // not create it. C++ runs this initialisation once even when several threads arrive together.
    static sectorpress::CRawDiskApi api(sectorpress::CDiskEnvironment::System());
    return api;
}

// Hands back the builder's used size in bytes, or 0 for failure. Build refuses totals above
// INT_MAX, so the cast to int cannot turn a size negative.
int BuildImage(unsigned char* image, const uint32_t* partitionBytes, int count, const char* folder,
               unsigned char writeImageFile, uint64_t imageBytes,
               sectorpress::ImageFill fill = sectorpress::ImageFill::WholeImage)
{
    // Checked before the call below turns `folder` into a std::string, which must not be made from
    // a null pointer.
    if (!image || !folder)
        return 0;
    sectorpress::CImageBuilder builder(image, imageBytes);
    return int(builder.Build(partitionBytes, count, folder, writeImageFile != 0, fill));
}

} // namespace

extern "C" {

int nsectorpress = 0;

int Start_Creating_ImageEx(unsigned char* image, uint64_t imageBytes, const char* folder,
                           unsigned char writeImageFile)
{
    // The size is a 32-bit byte count; a larger one is refused rather than
    // cut to its low 32 bits.
    if (imageBytes > 0xFFFFFFFFu)
        return 0;
    // The size goes in as a single partition. Passing the check above is not enough: 3221225472
    // bytes fit in 32 bits, yet Build returns 0 because they exceed 2147483647.
    const uint32_t size = uint32_t(imageBytes);
    return BuildImage(image, &size, 1, folder, writeImageFile, imageBytes);
}

int Start_Creating_ImageUsedEx(unsigned char* image, uint64_t imageBytes, const char* folder,
                               unsigned char writeImageFile)
{
    if (imageBytes > 0xFFFFFFFFu)
        return 0;
    const uint32_t size = uint32_t(imageBytes);
    // With UsedPart, bytes past the returned size keep what the caller had there, and a failed
    // build does not fill the buffer with 0xFF as WholeImage does.
    return BuildImage(image, &size, 1, folder, writeImageFile, imageBytes, sectorpress::ImageFill::UsedPart);
}

int Start_Creating_ImagePartEx(unsigned char* image, const uint32_t* partitionBytes, int count, const char* folder,
                               unsigned char writeImageFile)
{
    if (!partitionBytes || count < 1 || count > 4)
        return 0;
    // Summed in 64 bits so that it cannot wrap: four sizes of 0xFFFFFFFF give 17179869180, which
    // Build then refuses. The image buffer must hold the whole sum, as no separate length is
    // passed.
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        total += partitionBytes[i];
    return BuildImage(image, partitionBytes, count, folder, writeImageFile, total);
}

void* OpenUdisk(char letter) { return Disks().OpenUdisk(letter); }

void* OpenUdiskphy(int driveNumber) { return Disks().OpenUdiskphy(driveNumber); }

void* OpenUdiskDescriptor(int fd, char letter) { return Disks().OpenUdiskDescriptor(fd, letter); }

int GetPhysicalDriveFromPartitionLetter(char letter) { return Disks().GetPhysicalDriveFromPartitionLetter(letter); }

int GetPhysicalDriveFromPartitionHandle(void* volume) { return Disks().GetPhysicalDriveFromPartitionHandle(volume); }

int GetUDiskInquiryInfo(void* handle, unsigned char* inquiry) { return Disks().GetUDiskInquiryInfo(handle, inquiry); }

int GetUDiskInfo(void* handle, int* sizeMiB) { return Disks().GetUDiskInfo(handle, sizeMiB); }

char SearchQuorelDisk(void) { return Disks().SearchQuorelDisk(); }

char SearchNextQuorelDisk(void) { return Disks().SearchNextQuorelDisk(); }

// Both `lba` and `count` are 32 bits wide; with 512-byte sectors the addresses end just below 2
// TiB.
int ReadSector(void* handle, void* buffer, uint32_t lba, uint32_t count)
{
    return Disks().ReadSector(handle, buffer, lba, count);
}

int WriteSector(void* handle, const void* buffer, uint32_t lba, uint32_t count)
{
    return Disks().WriteSector(handle, buffer, lba, count);
}

int LockVolume(void* handle) { return Disks().LockVolume(handle); }

int DismountVolume(void* handle) { return Disks().DismountVolume(handle); }

int UnlockVolume(void* handle) { return Disks().UnlockVolume(handle); }

int FlushUdisk(void* handle) { return Disks().FlushUdisk(handle); }

int CloseUdisk(void* handle) { return Disks().CloseUdisk(handle); }

int fnsectorpress(void) { return 42; }

} // extern "C"

Csectorpress::Csectorpress() = default;

// Assignment copies nothing and leaves the target as it was.
Csectorpress& Csectorpress::operator=(const Csectorpress&) { return *this; }

Csectorpress& Csectorpress::operator=(Csectorpress&&) { return *this; }
