#pragma once
// One of the project's two still-picture tables: page pictures (key "DP")
// or icons (key "DI"). It imports picture files into bitmaps in the
// project's resource folders, checks them against the screen and the
// limits, deletes, renames, replaces and renumbers them with their files,
// and at compile time converts them into the module's picture files.
//
// Entry n made from a file titled T is named "DP%04d-T" / "DI%04d-T" (T
// followed by the frame index for a multi-frame source); its picture is
// the kind's folder + file name + ".bmp"; its compiled file the module
// output folder + the first six characters of the file name + ".bin".
// Lookups by name compare the six-character key.
#include "project/CSequenceFactory.h"
#include "resources/CResourceHost.h"
#include "resources/CTable.h"

#include <QImage>

class CImagesTable : public CObject {
    VQ_DECLARE_SERIAL(CImagesTable)
public:
    CImagesTable() = default;
    CImagesTable(const CImagesTable&) = delete;
    CImagesTable& operator=(const CImagesTable&) = delete;

    // The project this table belongs to; nothing that needs it runs
    // without one.
    void SetHost(CResourceHost* host) { m_pHost = host; }
    CResourceHost* GetHost() const { return m_pHost; }

    // Empties the entries and resets the allocator.
    void RemoveAll();

    // Icons.
    int AddImage(const QString& source);
    void ImportImage(const QString& source);
    int ImportPngImage(const QString& source);
    int DeleteImageByName(const QString& name);
    int DeleteImageById(int id);
    int ReplaceImage(const QString& name, const QString& source);
    int SetImageId(int oldId, int newId);
    // Converts every icon into "DI%04d.bin" in the module output folder,
    // with a line per icon: true when every one was written.
    bool CompileImages();
    // The first frame of a picture file drawn into a new 32-bit image.
    int LoadFirstFrame32(const QString& source, QImage& out);

    // Page pictures.
    int AddPicture(const QString& source);
    void ImportPicture(const QString& source);
    int DeletePictureByName(const QString& name);
    int DeletePictureById(int id);
    int ReplacePicture(const QString& name, const QString& source);
    int SetPictureId(int oldId, int newId);
    int PeekNextId();
    // The same for the page pictures, "DP%04d.bin".
    bool CompilePictures();

    // Both kinds.
    int RenameEntry(const QString& name, const QString& newName);
    int IsIdInUse(int id);
    int GetEntryId(const QString& name) const;
    QString GetEntryName(const QString& name) const;
    QString GetEntryFileName(const QString& name) const;
    QString GetEntryNameById(int id) const;
    QString GetEntryFileNameById(int id) const;
    const QList<CUnit*>& GetEntryList() const { return m_table.GetList(); }
    int GetEntryCount() const { return m_table.GetCount(); }

    const CSequenceFactory& GetIdFactory() const { return m_idFactory; }

    // Icons: one entry (its id only) per icon number in use in the module
    // output, refilled by CompileImages from the icon entries; icons the
    // build makes on its own reserve their numbers here
    // (CProjectManager::ReserveIconIdRange).
    CTable& GetCompiledEntries() { return m_compiledTable; }

    // The compile converts the pictures on this many threads at once; 0
    // (the default) takes one per core. The files are the same either way.
    static void SetConversionThreads(int threads);
    static int ConversionThreads();

    void Serialize(CArchive& ar) override;

private:
    enum class Kind { Icons, Pictures };
    QString folder(Kind kind) const;
    // The bitmap `fileName` + ".bmp" of the kind's folder, as found there in
    // any case (fw::FileIn): read and written under that name.
    QString file(Kind kind, const QString& fileName) const;
    QString compiledFile(Kind kind, int id) const;
    int iconPixelLimit() const;
    int maxIcons() const;
    void appendEntry(int id, const QString& name);
    int addIcon(const QString& source, bool reportToTree);
    int deleteEntry(Kind kind, CUnit* entry);
    int setId(Kind kind, int oldId, int newId);
    bool compile(Kind kind);
    QImage screenPicture(const QImage& source) const;

    CSequenceFactory m_idFactory;
    CTable m_table;
    CTable m_compiledTable;
    CResourceHost* m_pHost = nullptr;
};
