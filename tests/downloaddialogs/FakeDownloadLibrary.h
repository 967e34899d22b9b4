#pragma once
// A double of the library the download worker binds: its image builder
// fills a pattern, its disk is memory, and it fails or stalls on request.
#include "build/CDownloadWorker.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace downloadtest {

// The disk of the library double, and what it is told to do wrong.
struct FakeDisk {
    std::mutex lock;
    std::vector<uint8_t> sectors = std::vector<uint8_t>(size_t(20) << 20);
    int usedBytes = 1003520; // what the image builder reports: 1960 sectors
    bool failWrites = false;
    bool failReads = false;
    bool corruptRead = false; // one byte of the read-back differs
    std::atomic<bool> holdWrites{false}; // writes wait while it is set
    bool noPhysicalDrive = false; // the whole disk does not open
    bool failFlush = false;
    bool takesNoScsi = false; // its sizes come from the block layer
    int sizeMiB = 20;
    int writes = 0;
};

class FakeLibrary : public IDownloadLibrary {
public:
    explicit FakeLibrary(std::shared_ptr<FakeDisk> disk) : m_disk(std::move(disk)) {}
    void* OpenUdisk(char) override { return &m_volume; }
    void* OpenUdiskDescriptor(int, char) override { return &m_volume; }
    int LockVolume(void*) override { return 1; }
    int DismountVolume(void*) override { return 1; }
    int UnlockVolume(void*) override { return 1; }
    int GetPhysicalDriveFromPartitionHandle(void*) override { return 1; }
    void* OpenUdiskphy(int) override { return m_disk->noPhysicalDrive ? nullptr : &m_physical; }
    int GetUDiskInfo(void*, int* sizeMiB) override
    {
        *sizeMiB = m_disk->sizeMiB;
        return m_disk->takesNoScsi ? diskInfoFromBlockLayer : 1;
    }
    int WriteSector(void*, const void* buffer, uint32_t lba, uint32_t count) override
    {
        while (m_disk->holdWrites)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> hold(m_disk->lock);
        ++m_disk->writes;
        if (m_disk->failWrites || (size_t(lba) + count) * 512 > m_disk->sectors.size())
            return 0;
        std::memcpy(m_disk->sectors.data() + size_t(lba) * 512, buffer, size_t(count) * 512);
        return 1;
    }
    int ReadSector(void*, void* buffer, uint32_t lba, uint32_t count) override
    {
        std::lock_guard<std::mutex> hold(m_disk->lock);
        if (m_disk->failReads || (size_t(lba) + count) * 512 > m_disk->sectors.size())
            return 0;
        std::memcpy(buffer, m_disk->sectors.data() + size_t(lba) * 512, size_t(count) * 512);
        if (m_disk->corruptRead && lba == 256)
            static_cast<uint8_t*>(buffer)[7] ^= 0x5A;
        return 1;
    }
    int Start_Creating_ImageEx(unsigned char* image, uint64_t, const char*, unsigned char) override
    {
        for (int i = 0; i < m_disk->usedBytes; ++i)
            image[i] = uint8_t(i * 7 + 3);
        return m_disk->usedBytes;
    }
    int FlushUdisk(void*) override { return m_disk->failFlush ? 0 : 1; }
    int CloseUdisk(void*) override { return 1; }

private:
    std::shared_ptr<FakeDisk> m_disk;
    int m_volume = 0, m_physical = 0;
};

} // namespace downloadtest
