#pragma once
// The project's icon libraries: named collections of icons "ICO%03d"
// (ICO001 to ICO999), each with its own icon numbers and a folder of
// picture files "LDI%04d" + extension under the project's icon-library
// folder, listed in the project file.
//
// A library compiles into one module file, its key + ".bin": library
// identifier (16 bits), M = largest icon number + 1 (16 bits), the file's
// size (32 bits), then M index entries of 16 bytes (data format: 0 RGB565,
// 1 PNG as is, 2 RGBA; width; height; 0; offset from the file's start; data
// length) and the icons' data in ascending number order; a number without
// an icon has a zero entry. All numbers little-endian.
//
// A library travels as a ".Licon" package: a 16-bit record count, then per
// icon its number, width and height (16 bits each), the length of its
// picture file (32 bits) and the file's bytes, in descending number order.
#include "project/CSequenceFactory.h"
#include "resources/CResourceHost.h"

// One icon record of a ".Licon" package.
struct LiconRecord {
    int id = 0;
    int width = 0;
    int height = 0;
    QByteArray file; // the picture file's bytes
};

// The records of a package's bytes; false with the reason (and no records)
// when the bytes are no whole package (a count or length beyond the bytes, a number above
// 9999 or given twice).
bool ParseLicon(const QByteArray& bytes, QList<LiconRecord>* records, QString* error);

// ".bmp", ".png" or ".jpg" from a picture file's first bytes; empty when
// none of them.
QString DetectImageType(const QByteArray& data);

// One icon of a library.
class CIconLibraryPic : public CObject {
    VQ_DECLARE_SERIAL(CIconLibraryPic)
public:
    // Files of this stamp on carry the format.
    static constexpr int kFormatSinceVersion = 2018936;
    static constexpr int kFormatCompressed = 1;
    static constexpr int kFormatNormal = 2;
    // An icon's file name, "LDI%04d" and a four-character extension: the
    // last characters of its path.
    static constexpr qsizetype kFileNameLength = 11;
    QString FileName() const { return m_strPath.right(kFileNameLength); }

    void Serialize(CArchive& ar) override;

    QString m_strPath;  // full path of the icon file
    int m_nId = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nSize = 0;    // width x height x 2
    int m_nFormat = kFormatNormal; // of a PNG icon on models that take PNG
};

// The icon numbers a library uses, ascending.
class CIDFactory : public CObject {
    VQ_DECLARE_SERIAL(CIDFactory)
public:
    // Enters the number at its ascending place (callers test Contains).
    void Insert(int id);
    bool Contains(int id) const { return m_ids.contains(id); }
    void Remove(int id) { m_ids.removeOne(id); }
    void Reset() { m_ids.clear(); }
    const QList<int>& GetIds() const { return m_ids; }
    // The smallest number from 0 up that is not used.
    int FirstFreeId() const;
    // The first number after a used one that starts a gap of at least n
    // free numbers before the next used one; else the largest used + 1.
    int FirstFreeRun(int n) const;

    // A reserved 0, the count, then the numbers.
    void Serialize(CArchive& ar) override;

private:
    QList<int> m_ids;
};

class ClibIconPackage : public CObject {
    VQ_DECLARE_SERIAL(ClibIconPackage)
public:
    ClibIconPackage() = default;
    ~ClibIconPackage() override;
    ClibIconPackage(const ClibIconPackage&) = delete;
    ClibIconPackage& operator=(const ClibIconPackage&) = delete;

    // The project whose icon-library folder the icon paths are relinked to.
    void SetHost(CResourceHost* host) { m_pHost = host; }
    void SetId(int id) { m_nId = id; }
    int GetId() const { return m_nId; }
    int SetName(const QString& name)
    {
        m_strName = name;
        return 1;
    }
    const QString& GetName() const { return m_strName; }

    // 1 when the library has an icon of that number (given through `icon`
    // when asked for), else 0.
    int FindIcon(int id, CIconLibraryPic** icon = nullptr) const;
    // Enters an icon in ascending number order; an empty path adds nothing.
    void AddIcon(int id, int width, int height, const QString& path);
    // Takes the icon of that number out of the list (its file and its used
    // number stay); 1 when there was one.
    int RemoveIcon(int id);
    // The library's folder: the icon-library folder + key + "/".
    QString GetFolder() const;
    const QList<CIconLibraryPic*>& GetIcons() const { return m_icons; }
    CIDFactory& GetUsedIds() { return m_usedIds; }
    // Every icon, every number and the name dropped.
    void Reset();
    // Points every icon path at this project's library folder, keeping the
    // file name (the last 11 characters).
    void RelinkIconPaths();

    // Writes the compiled library file; 1 when written, 0 when it could not
    // be (no file is then left in its place): duplicate icon numbers, an
    // icon that cannot be converted, or an output that cannot be written.
    // `reason`, when given, then names an icon whose picture is missing, or
    // says why an icon could not be converted, where that is known.
    int CompileModuleFile(QString* reason = nullptr);
    // Writes the library as a ".Licon" package; 1 when written, 0 (nothing
    // written) when an icon file cannot be read or the package written;
    // `error`, when given, then says which and why.
    int ExportLicon(const QString& path, QString* error = nullptr);
    // Reads a ".Licon" package into this library: its pictures as
    // "LDI%04d" + their type's extension in the library folder `folderName`.
    // 1 when done; 0 with an output line naming the file when it is no
    // whole package or a picture cannot be written.
    int ImportLicon(const QString& path, const QString& folderName);

    // Identifier, name, the icons, the used numbers; then relinks.
    void Serialize(CArchive& ar) override;

private:
    QList<CIconLibraryPic*> m_icons; // ascending numbers
    int m_nId = 0;
    CIDFactory m_usedIds;
    QString m_strName;
    CResourceHost* m_pHost = nullptr;
};

class ClibIconTable : public CObject {
    VQ_DECLARE_SERIAL(ClibIconTable)
public:
    static constexpr int kHighestId = 999;

    ClibIconTable() = default;
    ~ClibIconTable() override;
    ClibIconTable(const ClibIconTable&) = delete;
    ClibIconTable& operator=(const ClibIconTable&) = delete;

    void SetHost(CResourceHost* host);

    // A new library "ICO%03d" with its folder; its identifier (1 to 999),
    // or -1.
    int CreateLibrary();
    // Removes the library of that key with its folder; 1 when done.
    int DeleteLibrary(const QString& name);
    ClibIconPackage* FindLibrary(const QString& name) const;
    // The number of the icon whose file name begins with the icon name's
    // first seven characters ("LDI%04d") in the library of that key; -1.
    int GetIconId(const QString& libraryName, const QString& iconName) const;
    const QList<ClibIconPackage*>& GetList() const { return m_list; }
    void RemoveAll();

    // Compiles every library, each followed by the line name + "   OK" or
    // name + "  ERROR".
    // Compiles every library with its line; true when every one was.
    bool CompileAll();
    // The library of that key as a ".Licon" package; 1 when written, else
    // 0 with why in `error` where it is known (ExportLicon).
    int ExportLibrary(const QString& path, const QString& name, QString* error = nullptr);
    // A new library read from the package: its identifier, or 0 (the new
    // library then stays, as far as it was read).
    int ImportLibrary(const QString& path);

    // The libraries, then the identifier allocator.
    void Serialize(CArchive& ar) override;

private:
    CSequenceFactory m_idFactory; // library identifier - 1
    QList<ClibIconPackage*> m_list;
    CResourceHost* m_pHost = nullptr;
};
