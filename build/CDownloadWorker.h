#pragma once
// The download worker: the thread that puts a compiled project on the
// display module. It has sectorpress build a FAT image of the project's
// output folder at the size of the module's disk, opens the module's disk
// (directly when this user may, otherwise through udisks2), writes the used
// part of the image in chunks of at most 128 sectors, reads it back and
// compares it when asked, and releases the disk. It reports only through
// the shared status fields of CDownloadState, which the download dialog's
// timer reads.
//
// Starting: fill a CDownloadJob, make a CDownloadWorker with it and call
// Start(). The worker runs on its own thread; the dialog never waits for
// it. The final status (100, or a code of 1001 and above) is published only
// after the disk has been released, so the dialog may take any status of
// 100 or more as the end. There is no cancelling a download once it runs:
// stopping half-way would leave the module's disk half written. The
// destructor waits for the thread.
//
// Tests replace the library (IDownloadLibrary), the way to the disk
// (CDownloadJob::openDisk), the clock (CDownloadJob::sleep) and the two
// questions to the dialog.
#include "fw/sys/DiskAccess.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

// The worker's statuses: 0-100 are percent, the others its outcome.
enum DownloadStatus : int {
    kDownloadDone = 100,
    kDownloadNoLibraryFile = 1001,    // the library file is not in the program's library folder
    kDownloadNoOutputFolder = 1002,   // the project's "Output" folder is not one a compile finished
    kDownloadNoFontFolder = 1003,     // "Output/Font" does not exist
    kDownloadNoDriveLetter = 1004,    // no disk could be taken from the selected list entry
    kDownloadWriteFailed = 1005,      // a chunk was not written after three tries
    kDownloadReadBackFailed = 1006,   // a chunk failed to read back during verification
    kDownloadLockFailed = 1007,       // locking the disk failed six times
    kDownloadOpenFailed = 1008,       // opening the disk failed (CDownloadState::m_diskAccessError says why)
    kDownloadNoPhysicalDrive = 1009,  // the whole disk could not be opened and the user chose not to go on
    kDownloadLibraryLoadFailed = 1010, // loading the library failed, or one of its functions is missing
    kDownloadDiskTooSmall = 1011,     // the image does not fit on the disk
    kDownloadNoImage = 1012,          // the image could not be built (no memory, or the builder failed)
    kDownloadNoCapacity = 1013,       // the disk's capacity could not be read
    kDownloadFlushFailed = 1014,      // the written image did not reach the disk (flush), or the disk was not released
    kDownloadNoVolume = 1015,         // writing through the volume: the disk has no partition that holds the image's
};

// Why the disk could not be opened (with kDownloadOpenFailed); its text in
// both languages is fw::DiskAccessErrorText.
using DiskAccessError = fw::DiskAccessError;

// The fields the worker shares with the dialog. The worker writes, the
// dialog's timer reads; plain atomic loads and stores, no locks.
struct CDownloadState {
    std::atomic<int> m_nStatus{0};        // 0 at start, 0-100 percent, at the end 100 or a code
    std::atomic<int> m_bRunning{0};       // 1 once the worker started
    std::atomic<int> m_nDownloadState{0}; // 3 (busy) once the library is loaded
    std::atomic<int> m_bVerifyOk{0};      // 1 when verification starts, 0 after any chunk that differs
    std::atomic<int> m_diskAccessError{0}; // a DiskAccessError, set with kDownloadOpenFailed
    std::atomic<int> m_bFinished{0};      // 1 once the final status is published and the disk released
    std::atomic<int> m_bBlockLayerGeometry{0}; // 1 when the disk took no SCSI commands and its capacity and
                                               // sector size came from the block layer
};

// GetUDiskInfo's result for sizes that came from the block layer.
constexpr int diskInfoFromBlockLayer = 2;

// The sectorpress functions the worker uses, bound by name from the
// library. Handles and results are those of sectorpress.h.
class IDownloadLibrary {
public:
    virtual ~IDownloadLibrary() = default;
    virtual void* OpenUdisk(char letter) = 0;
    // The disk `letter` names, already opened read-write and exclusively by
    // the system's disk service as `fd` (the library takes the descriptor).
    virtual void* OpenUdiskDescriptor(int fd, char letter) = 0;
    virtual int LockVolume(void* volume) = 0;
    virtual int DismountVolume(void* volume) = 0;
    virtual int UnlockVolume(void* volume) = 0;
    virtual int GetPhysicalDriveFromPartitionHandle(void* volume) = 0;
    virtual void* OpenUdiskphy(int driveNumber) = 0;
    // 1, diskInfoFromBlockLayer when the disk takes no SCSI commands and its
    // sizes came from the block layer, 0 when its capacity cannot be read.
    virtual int GetUDiskInfo(void* handle, int* sizeMiB) = 0;
    virtual int WriteSector(void* handle, const void* buffer, uint32_t lba, uint32_t count) = 0;
    virtual int ReadSector(void* handle, void* buffer, uint32_t lba, uint32_t count) = 0;
    // The library's image of the used part only (its export
    // "Start_Creating_ImageUsedEx"): the download writes no more of it, and
    // the buffer past it is left untouched.
    virtual int Start_Creating_ImageEx(unsigned char* image, uint64_t imageBytes, const char* folder,
                                       unsigned char writeImageFile) = 0;
    virtual int FlushUdisk(void* handle) = 0;
    virtual int CloseUdisk(void* handle) = 0;
};

// Loads libsectorpress.so from `path` with dlopen and binds its functions;
// null when the library does not load or one of them is missing.
std::unique_ptr<IDownloadLibrary> LoadDownloadLibrary(const QString& path);

// How the worker reaches the module's disk: the volume handle of `letter`,
// or null with the reason in `error`. The system's way opens the disk
// directly when this user may write block devices, and otherwise has
// udisks2 unmount its file systems and open it (OpenDiskForDownload).
using DiskOpener = std::function<void*(IDownloadLibrary& library, char letter, DiskAccessError& error)>;
void* OpenDiskForDownload(IDownloadLibrary& library, char letter, DiskAccessError& error);
// The direct way. A user other than root cannot unmount what the desktop
// mounted, so with a `client` the disk service unmounts the disk's file
// systems first; an absent service leaves that to the lock.
void* OpenDiskDirectly(IDownloadLibrary& library, char letter, DiskAccessError& error, fw::CUdisksClient* client);
// The udisks2 way alone, through `client`.
void* OpenDiskThroughUdisks(IDownloadLibrary& library, char letter, DiskAccessError& error,
                            fw::CUdisksClient& client);

struct CDownloadJob {
    QString projectDir;  // the project folder, ending in "/"
    QString outputDir;   // its "Output/" folder, ending in "/"
    QString libraryPath; // the library file (program library folder + "libsectorpress.so")
    int diskSizeMB = 0;  // the image size in MiB
    bool verify = false; // read back and compare after the write

    // The text of the list entry selected when the worker asks (empty when
    // none); called on the worker thread, so the dialog hands the call to
    // the user-interface thread and waits for it.
    std::function<QString()> selectedEntry;
    // Asked when the whole disk cannot be opened: true (OK) to write
    // through the volume instead. Called on the worker thread like
    // selectedEntry. Empty: the answer is Cancel.
    std::function<bool()> askWriteThroughVolume;
    // Told on the worker thread when the read-back starts (the dialog's
    // label then shows "Verify progress").
    std::function<void()> verifyStarted;
    // Every status as it is published (tests; may be empty).
    std::function<void(int status)> statusPublished;

    // Replaceable for tests. Empty: LoadDownloadLibrary, OpenDiskForDownload
    // and a real sleep.
    std::function<std::unique_ptr<IDownloadLibrary>(const QString& path)> loadLibrary;
    DiskOpener openDisk;
    std::function<void(int milliseconds)> sleep;
};

// The disk of a list entry: the entry ends in " [ /dev/sdX ]" (the drive
// letter is then X) or in the format " [ %c:\ ]"; the character after the
// first "[" and its blank, lower-cased. 0 when that gives no letter a-z.
char DriveLetterOfEntry(const QString& entryText);

// Where the first FAT volume of an image starts: 0 for a volume boot
// sector, or a master boot record whose first entry is used (`sectors` its
// start), 1 for a signed sector whose first entry is empty, 2 without the
// 0x55 0xAA signature. `sectors` is 0 except for a used first entry.
int FindFirstPartitionSector(const uint8_t* image512, uint32_t& sectors);

// Writing through the volume: on this system the disk's "volume" is its
// first partition, whose sector 0 is the partition's first sector on the
// disk. The image's first volume (from its sector `imageSector`) goes
// there, and the disk's own partition table stays. False when the image
// has no volume or the disk (its sector 0 in `disk512`, `diskSectors` long)
// has no partition that holds the image's volume whole.
struct VolumePlacement {
    uint32_t imageSector = 0; // where the image's volume starts
    uint32_t diskSector = 0;  // where the disk's partition starts
};
bool PlaceImageVolume(const uint8_t* image, uint64_t imageBytes, const uint8_t* disk512, uint64_t diskSectors,
                      VolumePlacement& placement);

class CDownloadWorker {
public:
    CDownloadWorker(CDownloadJob job, CDownloadState& state);
    ~CDownloadWorker(); // waits for the thread
    CDownloadWorker(const CDownloadWorker&) = delete;
    CDownloadWorker& operator=(const CDownloadWorker&) = delete;

    // Starts the thread (once).
    void Start();
    // Waits for the thread to end (tests; the destructor).
    void Wait();

    // The thread's work, run on the calling thread: 0 after WriteImageToDisk
    // ran, -1 when a check before it failed.
    int DownloadThreadProc();
    // Builds and writes the image for the disk `letter`; reports only
    // through the state.
    void WriteImageToDisk(char letter);

private:
    int WriteImage(char letter); // the final status
    void Publish(int status);
    void Finish(int status);
    void Sleep(int milliseconds);

    CDownloadJob m_job;
    CDownloadState& m_state;
    std::thread m_thread;
};
