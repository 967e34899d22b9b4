#pragma once
// The C interface of libsectorpress.so. The editor does not link against the
// library: it loads it with dlopen and binds each of these functions by name
// with dlsym, using the signatures below for its function pointer types.
//
// Strings are UTF-8 paths. A disk handle is an opaque value; 0 means no
// handle and SECTORPRESS_INVALID_HANDLE is never a valid one. Results are
// 0 for failure and nonzero for success unless a function says otherwise.
#include <stdint.h>

#define SECTORPRESS_API __attribute__((visibility("default")))

#define SECTORPRESS_INVALID_HANDLE ((void*)(intptr_t)-1)

#ifdef __cplusplus
extern "C" {
#endif

// Builds a FAT volume of `imageBytes` bytes in `image` (a buffer of at least
// that size that stays the caller's) from the files and folders of `folder`,
// and with `writeImageFile` nonzero also stores the used part of it as
// "Project_Image.img" in the folder's image subfolder. Returns the number of
// bytes from the image start that hold data (a multiple of 4096, never more
// than the image), or 0 when no image could be built.
SECTORPRESS_API int Start_Creating_ImageEx(unsigned char* image, uint64_t imageBytes, const char* folder,
                                           unsigned char writeImageFile);

// The same, but only the used part of `image` is written: the bytes past
// the used size stay as the caller had them, so that a fresh buffer's memory
// past it is never touched. The used part is byte for byte that of
// Start_Creating_ImageEx. For callers that use only the used part (a
// download writes it, the image file holds it).
SECTORPRESS_API int Start_Creating_ImageUsedEx(unsigned char* image, uint64_t imageBytes, const char* folder,
                                               unsigned char writeImageFile);

// The same as Start_Creating_ImageEx with a partition table of `count` (1 to 4) partitions of the given
// sizes in bytes; the volume is made in the first one. `image` holds their sum.
SECTORPRESS_API int Start_Creating_ImagePartEx(unsigned char* image, const uint32_t* partitionBytes, int count,
                                               const char* folder, unsigned char writeImageFile);

// Opens the disk /dev/sd<letter> ('a' to 'z' or 'A' to 'Z', the same disk
// in either case) for reading and writing. A letter whose upper case is
// below 'A' gives null without a message.
SECTORPRESS_API void* OpenUdisk(char letter);
// Opens the disk of the given number (0 for /dev/sda, 1 for /dev/sdb, ...).
SECTORPRESS_API void* OpenUdiskphy(int driveNumber);
// The number of the disk behind a letter or a handle, -1 on failure.
SECTORPRESS_API int GetPhysicalDriveFromPartitionLetter(char letter);
SECTORPRESS_API int GetPhysicalDriveFromPartitionHandle(void* volume);

// SCSI INQUIRY: copies the 36 bytes of standard INQUIRY data into `inquiry`.
SECTORPRESS_API int GetUDiskInquiryInfo(void* handle, unsigned char* inquiry);
// SCSI READ CAPACITY(10): keeps the disk's geometry for ReadSector and
// stores the disk size in MiB through `sizeMiB`. Returns 1, or
// SECTORPRESS_INFO_BLOCK_LAYER when the disk takes no SCSI commands (a loop
// device, some USB bridges) and the sizes came from the block layer; from
// then on ReadSector reads that disk through the block layer too. 0 when
// the capacity cannot be read.
#define SECTORPRESS_INFO_BLOCK_LAYER 2
SECTORPRESS_API int GetUDiskInfo(void* handle, int* sizeMiB);

// The letter of the first (next) removable USB disk that is the module, or 0.
SECTORPRESS_API char SearchQuorelDisk(void);
SECTORPRESS_API char SearchNextQuorelDisk(void);

// SCSI READ(10) of `count` sectors from `lba`; the buffer holds count times
// the sector size that GetUDiskInfo found. A disk that takes no SCSI
// commands is read through the block layer, past the system's cache.
SECTORPRESS_API int ReadSector(void* handle, void* buffer, uint32_t lba, uint32_t count);
// Writes `count` 512-byte sectors at `lba`. Refused unless the handle's disk
// is a removable USB disk that identifies as the module with 512-byte
// sectors and the sectors lie on the disk. (A disk that takes no SCSI
// commands identifies by the INQUIRY strings the kernel keeps in sysfs.)
SECTORPRESS_API int WriteSector(void* handle, const void* buffer, uint32_t lba, uint32_t count);

// Lock: unmounts every mounted partition of the disk and claims the disk
// exclusively. Dismount: unmounts again and drops the disk's cached blocks.
// Unlock: gives up the claim and has the partition table read again.
SECTORPRESS_API int LockVolume(void* handle);
SECTORPRESS_API int DismountVolume(void* handle);
SECTORPRESS_API int UnlockVolume(void* handle);
// Linux only: takes `fd`, the disk /dev/sd<letter> opened read-write and
// exclusively by the system's disk service (udisks2) for a user who may not
// open the device node. The handle works like one of OpenUdisk: the same
// checks run on the descriptor before the first write; OpenUdiskphy of the
// disk's number gives a second handle of the same descriptor; the exclusive
// claim ends when the last handle is closed. The library owns `fd` from
// the call on, also when it fails (null).
SECTORPRESS_API void* OpenUdiskDescriptor(int fd, char letter);
// Writes everything buffered for the disk through to the device.
SECTORPRESS_API int FlushUdisk(void* handle);
// Closes a handle (flushing it first); the handle is invalid afterwards.
SECTORPRESS_API int CloseUdisk(void* handle);

// Placeholders kept with the library's interface; they do nothing.
SECTORPRESS_API int fnsectorpress(void);
SECTORPRESS_API extern int nsectorpress;

#ifdef __cplusplus
}

class SECTORPRESS_API Csectorpress {
public:
    Csectorpress();
    Csectorpress& operator=(const Csectorpress& other);
    Csectorpress& operator=(Csectorpress&& other);
};
#endif
