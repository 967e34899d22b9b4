#pragma once
// Project files written byte by byte from the format tables of the project
// file and its tables, independent of the program's own writer: the
// archive's texts, counts and class tags, then each item of the layout as
// the stamp inside the file asks for it.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace fixture {

// The archive primitives, with the one index sequence that classes and
// objects share.
class ArchiveBytes {
public:
    ArchiveBytes& u16(uint16_t v)
    {
        m_bytes.append(char(v & 0xFF)).append(char(v >> 8));
        return *this;
    }
    ArchiveBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // 0xFF, 0xFFFE, the length in characters (one byte below 255), the
    // UTF-16LE characters.
    ArchiveBytes& text(const QString& s)
    {
        m_bytes.append(char(0xFF));
        u16(0xFFFE);
        if (s.size() < 255) {
            m_bytes.append(char(s.size()));
        } else {
            m_bytes.append(char(0xFF));
            u16(static_cast<uint16_t>(s.size()));
        }
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    // A count below 0xFFFF.
    ArchiveBytes& count(uint16_t n) { return u16(n); }
    // The tag of an object of a class: 0xFFFF, schema 0, the name's length
    // and bytes the first time, 0x8000 + the class's index afterwards; the
    // object then takes the next index.
    ArchiveBytes& object(const char* className)
    {
        const QByteArray name(className);
        if (m_classes.contains(name)) {
            u16(static_cast<uint16_t>(0x8000 | m_classes.value(name)));
        } else {
            u16(0xFFFF).u16(0).u16(static_cast<uint16_t>(name.size()));
            m_bytes.append(name);
            m_classes.insert(name, m_next++);
        }
        ++m_next;
        return *this;
    }
    // An identifier factory: the next identifier, then no released ones.
    ArchiveBytes& sequenceFactory(uint32_t next) { return u32(next).count(0); }
    // A table entry: identifier, name, file name, and from 2018904 on the
    // two values.
    ArchiveBytes& unit(uint32_t v, int id, const QString& name, const QString& fileName)
    {
        object("CUnit").u32(static_cast<uint32_t>(id)).text(name).text(fileName);
        if (v >= 2018904)
            u32(0).u32(0);
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QHash<QByteArray, uint16_t> m_classes;
    uint16_t m_next = 1;
};

struct ProjectFileContent {
    QString name = "Demo";
    uint32_t stamp = 2018941;
    int width = 800;
    int height = 480;
    int rotation = 90;                       // stored from the stamps that keep it
    QString productName = "Other Editor";     // ditto
    QString libraryIconPath = "C:\\P\\Demo\\Resource\\IconLibrary\\ICO001\\LDI0000.bmp";
    int iconFormat = 1;      // from 2018936 on
    bool globalPage = true;  // from 2018904 on: GPG000, else an empty table
    // The file names of page pictures DP0000, DP0001 … and icons DI0000 …
    QStringList pictureFileNames;
    QStringList iconFileNames;
    QString animationName = "ANI000";
    QString animationFrame = "F0.bmp";
};

// A project file of the stamp: its name, the screen, password "pw", the
// configuration record, [rotation and product name], an address table with
// one 32-bit VP, one page PG0000, no pictures or icons, one animation
// ANI000 with one frame, [one icon library ICO001 with icon 0], [the
// global pages: GPG000 or none]. The sound list is a file of its own.
inline QByteArray ProjectFile(const ProjectFileContent& c)
{
    const uint32_t v = c.stamp;
    const uint32_t y = v / 1000, a = v % 1000;
    ArchiveBytes f;
    f.text(c.name).u32(uint32_t(c.width)).u32(uint32_t(c.height)).text("pw");

    // Configuration: baud, buzzer, backlight, RTC mode, dim time, dim level,
    // start page, stamp, and from 300 on a reserved word and the packed one.
    f.u32(115200).u32(10).u32(63).u32(1).u32(600).u32(12).text("PG0000.KXM").u32(v);
    if (v >= 300)
        f.u32(0).u32(0xAA55);

    if ((y == 2018 && a >= 930) || (y == 2017 && a >= 179))
        f.u32(uint32_t(c.rotation)).text(c.productName);

    // Address table: the allocator's counters and bases, its free lists
    // (empty), then the VP lists.
    f.u32(0x20000).u32(0x2FFC0).u32(0x40000).u32(0x40000).u32(0x60000);
    if (v >= 300)
        f.u32(0x90000).count(0); // 16-bit counter and free list
    f.count(0).count(0).count(0); // string, 32-bit, 64-bit free lists
    if (v >= 316)
        f.count(0).count(0); // graph and bitmap blocks
    f.count(1).object("CAddress").u32(0x20000).u32(0).u32(0).text("0x020000"); // 32-bit VPs
    f.count(0).count(0).count(0).count(0); // 64-bit, string, bitmap, graph
    if (v >= 300)
        f.count(0); // 16-bit

    // Pages: factory, entries, and the spare factory and entries.
    f.sequenceFactory(1).count(1).unit(v, 0, "PG0000", "PG0000").sequenceFactory(0).count(0);
    // Page pictures and icons: factory, entries.
    const struct {
        const QStringList& files;
        const char* key;
    } pictureTables[] = {{c.pictureFileNames, "DP%1"}, {c.iconFileNames, "DI%1"}};
    for (const auto& t : pictureTables) {
        f.sequenceFactory(uint32_t(t.files.size())).count(uint16_t(t.files.size()));
        for (int i = 0; i < t.files.size(); ++i)
            f.unit(v, i, QString(t.key).arg(i, 4, 10, QLatin1Char('0')), t.files[i]);
    }
    // Animations: packages (identifier, width, height, name, frames), then
    // the factory.
    f.count(1).object("CAniPackage").u32(0).u32(10).u32(10).text(c.animationName).count(1).text(c.animationFrame);
    f.sequenceFactory(1);

    if (v >= 2018936 || (v >= 2017169 && v <= 2018000)) {
        // Libraries (identifier, name, icons, used identifiers), then the
        // factory.
        f.count(1).object("ClibIconPackage").u32(1).text("ICO001");
        f.count(1).object("CIconLibraryPic").text(c.libraryIconPath).u32(0).u32(16).u32(16).u32(512);
        if (v >= 2018936)
            f.u32(uint32_t(c.iconFormat));
        f.u32(0).u32(1).u32(0); // used identifiers: reserved, count, 0
        f.sequenceFactory(1);
    }
    if (v >= 2018904 && c.globalPage)
        f.sequenceFactory(1).count(1).unit(v, 0, "GPG000(0,0)", "GPG000").sequenceFactory(0).count(0);
    else if (v >= 2018904)
        f.sequenceFactory(0).count(0).sequenceFactory(0).count(0);
    return f.bytes();
}

} // namespace fixture
