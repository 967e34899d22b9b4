#pragma once
// Expected bytes of element records and page files, written from the
// format's field tables with a byte writer of their own (no archive code):
// little-endian integers, the Unicode string record (0xFF, 0xFFFE, length,
// UTF-16LE), rectangles as four 32-bit values, object tags.
#include <QByteArray>
#include <QString>

#include <array>
#include <string>
#include <utility>
#include <cstdint>
#include <vector>

namespace fixture {

struct Tags;

class Bytes {
public:
    Bytes& u8(uint8_t v)
    {
        data.append(static_cast<char>(v));
        return *this;
    }
    Bytes& i16(int64_t v)
    {
        for (int i = 0; i < 2; ++i)
            u8(static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& i32(int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& i64(int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            u8(static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& str(const QString& s)
    {
        u8(0xFF).i16(0xFFFE);
        if (s.size() < 0xFF)
            u8(static_cast<uint8_t>(s.size()));
        else
            u8(0xFF).i16(s.size());
        for (QChar c : s)
            i16(c.unicode());
        return *this;
    }
    Bytes& rect(int l, int t, int r, int b) { return i32(l).i32(t).i32(r).i32(b); }
    Bytes& raw(const QByteArray& b)
    {
        data.append(b);
        return *this;
    }
    // A count below 0xFFFF as one word.
    Bytes& count(int n) { return i16(n); }
    // The tag of a class written for the first time: 0xFFFF, schema 0,
    // name length, name.
    Bytes& newClass(const char* name)
    {
        const QByteArray n(name);
        i16(0xFFFF).i16(0).i16(n.size());
        data.append(n);
        return *this;
    }
    // The tag of a class seen before: 0x8000 | its index.
    Bytes& oldClass(int index) { return i16(0x8000 | index); }
    // The tag of the next object of class `name` in an archive whose
    // indices `tags` counts.
    Bytes& objectTag(const char* name, Tags& tags);
    // An identifier factory: next number and an empty released list.
    Bytes& factory(int next) { return i32(next).count(0); }

    QByteArray data;
};

// One index sequence per archive, shared by classes and objects, from 1:
// a new class takes an index, then each object takes one.
struct Tags {
    int next = 1;
    std::vector<std::pair<std::string, int>> classes;
};

inline Bytes& Bytes::objectTag(const char* name, Tags& tags)
{
    int known = 0;
    for (const auto& [cls, index] : tags.classes)
        if (cls == name)
            known = index;
    if (known) {
        oldClass(known);
    } else {
        newClass(name);
        tags.classes.push_back({name, tags.next++});
    }
    ++tags.next;
    return *this;
}

// The stored fields of an element, with the defaults of a new element.
struct Fields {
    int id = 0;
    int type = 0;
    std::array<int, 4> rect{0, 0, 0, 0};
    uint32_t elementColor = 0x3232FF;
    uint32_t bkgColor = 0xFFFFFF;
    uint32_t fontColor = 0;
    int transBkg = 0, loop = 0, unfixedChar = 0;
    int uValue = 0, pressType = 0;
    QString callKey = "None", font = "Font 51", align = "Left", image, icon = "None", title, target = "None",
            address = "None", addressType = "VP_N16", numberInteger = "Auto", numberDecimal = "0",
            dateFormat = "HH:mm:ss";
    int showImage = 0;
    QString imageDataFormat = "Horizontal";
    QString name;
    int dotWidth = 1, dotHeight = 1, minValue = 0, maxValue = 0x7FFF, locked = 0;
    uint32_t colorA = 0, colorB = 0x00FF00;
    int returnFlag = 0, pipAlive = 0;
    QString mask, vpkAddress = "None", vpkValue = "0x0000";
    uint32_t colorGap = 0xFFFFFF;
    int vpMode = 0;
    int64_t min64 = 0, max64 = 0x7FFF;
    int zOrder = 0;
    std::array<QString, 13> roles;
    std::array<QString, 10> texts; // char spacing, reserved 1, icon library, icon pack VP, first icon, reserved 2-6
    int64_t param1 = 0, param2 = 0, param3 = 0;
    std::array<int, 26> params{};
    int fontSize = 24;
};

// One element record as a project of version v stores it (fields 1-97
// under their gates), with the owner's children after field 39.
inline void record(Bytes& b, const Fields& f, uint32_t v, const std::vector<Fields>& children = {})
{
    b.i32(f.id).i32(f.type).rect(f.rect[0], f.rect[1], f.rect[2], f.rect[3]);
    b.i32(f.elementColor).i32(f.bkgColor).i32(f.fontColor);
    b.i16(f.transBkg).i16(f.loop).i16(f.unfixedChar);
    b.i32(f.uValue).i32(f.pressType);
    for (const QString* s : {&f.callKey, &f.font, &f.align, &f.image, &f.icon, &f.title, &f.target, &f.address,
                             &f.addressType, &f.numberInteger, &f.numberDecimal, &f.dateFormat})
        b.str(*s);
    b.i32(f.showImage).str(f.imageDataFormat).str(f.name);
    b.i32(f.dotWidth).i32(f.dotHeight).i32(f.minValue).i32(f.maxValue).i32(f.locked);
    if (v >= 283)
        b.i32(f.colorA).i32(f.colorB);
    if (v >= 300) {
        b.i32(f.returnFlag).i32(f.pipAlive).str(f.mask).str(f.vpkAddress).str(f.vpkValue).i32(f.colorGap);
        if (f.pipAlive == 1)
            for (size_t i = 0; i < children.size(); ++i)
                if (i < 2 || v >= 2018900)
                    record(b, children[i], v);
    }
    if (v >= 302)
        b.i16(f.vpMode);
    if (v >= 333)
        b.i64(f.min64).i64(f.max64);
    if (v >= 2017102) {
        b.i32(f.zOrder);
        for (const QString& s : f.roles)
            b.str(s);
        for (const QString& s : f.texts)
            b.str(s);
    }
    if (v >= 2018900) {
        b.i64(f.param1).i64(f.param2).i64(f.param3);
        for (int p : f.params)
            b.i32(p);
    }
    if (v >= 2018936)
        b.i32(f.fontSize);
}

inline QByteArray record(const Fields& f, uint32_t v, const std::vector<Fields>& children = {})
{
    Bytes b;
    record(b, f, v, children);
    return b.data;
}

// The default colour of a kind after its default names are given.
inline uint32_t kindColor(int type)
{
    switch (type) {
    case 100: return 0x00FFFF;
    case 101: return 0x008400;
    case 102: return 0xFEE6B6;
    case 103: return 0x3232B4;
    case 104: return 0x0000F0;
    case 105: return 0x795000;
    case 106: return 0x646464;
    case 107: return 0xFF3214;
    case 109: return 0xC8C8C8;
    case 113: case 114: case 220: return 0xEBEDC5;
    case 118: return 0xC8640A;
    case 121: return 0x0A0A96;
    case 122: return 0x1E1EB4;
    case 123: return 0x00C8C8;
    case 124: return 0x640096;
    case 125: return 0x3232A0;
    case 126: return 0x008400;
    case 127: return 0x797900;
    case 128: case 129: case 130: case 131: case 132: case 133: case 134: case 135: case 136: return 0x00FFFF;
    default: return 0x3232FF;
    }
}

} // namespace fixture
