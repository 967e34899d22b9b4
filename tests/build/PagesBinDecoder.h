#pragma once
// An independent reader of "PAGES.BIN", written from the file's tables: a
// 20-byte header ("QUOREL00", header length 20, 0x300, byte count of the
// records) followed by records that each begin with their type code and
// their length (both 16-bit little-endian), the page number at +4 and the
// element's number at +6.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace pagesbin {

struct Record {
    QByteArray bytes;
    uint16_t type() const { return u16(0); }
    uint16_t length() const { return u16(2); }
    uint16_t page() const { return u16(4); }
    uint16_t id() const { return u16(6); }
    uint8_t u8(int at) const { return uint8_t(bytes.at(at)); }
    uint16_t u16(int at) const { return uint16_t(u8(at) | u8(at + 1) << 8); }
    int16_t i16(int at) const { return int16_t(u16(at)); }
    uint32_t u32(int at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    int32_t i32(int at) const { return int32_t(u32(at)); }
    int64_t i64(int at) const { return int64_t(uint64_t(u32(at)) | uint64_t(u32(at + 4)) << 32); }
    QByteArray text(int at, int size) const
    {
        const QByteArray area = bytes.mid(at, size);
        const qsizetype end = area.indexOf('\0');
        return end < 0 ? area : area.left(end);
    }
    // True when every byte outside the given offsets and widths is 0.
    bool zeroOutside(const std::vector<std::pair<int, int>>& fields) const
    {
        std::vector<bool> used(size_t(bytes.size()), false);
        for (const auto& [at, width] : fields)
            for (int i = at; i < at + width && i < bytes.size(); ++i)
                used[size_t(i)] = true;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (!used[size_t(i)] && bytes.at(i) != 0)
                return false;
        return true;
    }
};

struct File {
    bool ok = false;
    QString error;
    QByteArray magic;
    uint32_t headerLength = 0;
    uint32_t version = 0;
    uint32_t total = 0;
    std::vector<Record> records;
};

inline uint32_t le32(const QByteArray& b, qsizetype at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

inline File decode(const QByteArray& b)
{
    File f;
    if (b.size() < 20) {
        f.error = "shorter than the header";
        return f;
    }
    f.magic = b.left(8);
    f.headerLength = le32(b, 8);
    f.version = le32(b, 12);
    f.total = le32(b, 16);
    if (qsizetype(f.headerLength) + f.total != b.size()) {
        f.error = "header total does not match the file";
        return f;
    }
    qsizetype at = f.headerLength;
    while (at < b.size()) {
        if (at + 4 > b.size()) {
            f.error = "cut-off record head";
            return f;
        }
        const uint16_t length = uint16_t(uint8_t(b[at + 2]) | uint8_t(b[at + 3]) << 8);
        if (length < 16 || at + length > b.size()) {
            f.error = QString("bad record length %1 at %2").arg(length).arg(at);
            return f;
        }
        f.records.push_back({b.mid(at, length)});
        at += length;
    }
    f.ok = true;
    return f;
}

} // namespace pagesbin
