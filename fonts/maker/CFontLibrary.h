#pragma once
// The catalogue of every font a page element can name: the system fonts
// built into the module, the module font slots the project assigns font
// files to, the user font slots of generated fonts and the extension slots
// of TrueType files; the project's country and code page; and, once a
// project is loaded, the glyph files of its fonts in memory.
//
// Used on the user-interface thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class CProjectManager;

// Font kind codes.
enum FontKind : uint16_t {
    kFontKindAscii = 256,
    kFontKindSystem = 257,
    kFontKindGb2312 = 512,
    kFontKindGbk = 768,
    kFontKindNumber = 1024,
    kFontKindUserHalf = 1536,
    kFontKindUserFull = 1537,
    kFontKindUserBoth = 1538,
    kFontKindFree = 0xFFFF,
};

constexpr uint16_t kNoFontId = 0xFFFF;

// One catalogue row.
struct __Font_Library_Info {
    uint16_t type = 0;
    uint16_t id = 0;
    uint16_t baseId = kNoFontId;
    uint16_t width = 0;
    uint32_t dbcsWidthOn = 0;
    uint16_t dbcsWidth = 0;
    uint16_t height = 0;
    QString file;
    QString name;
    QString typeText;
};

// The glyph file of one module or system font in memory.
struct _FONT_File_Data {
    QByteArray data; // null when not loaded
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t id = 0;
    uint16_t kind = 0;
    uint32_t doubled = 0; // a 48x48 partner holding its 24x24 slot's file
    uint32_t size = 0;
    QString name;
};

// The glyph files of one user font in memory.
struct _FONT_Ext_File_Data {
    QByteArray dataA;
    QByteArray dataB;
    QByteArray dataCp;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t id = 0;
    uint16_t kind = 0;
    uint32_t sizeA = 0;
    uint32_t sizeB = 0;
    uint32_t sizeCp = 0;
    QString name;
};

struct CFontSize {
    int width = 0;
    int height = 0;
    bool operator==(const CFontSize&) const = default;
};

class CFontLibrary {
public:
    using FontList = QList<__Font_Library_Info>;

    // Layout of "fconfg.qxf".
    static constexpr int kConfigHeaderBytes = 22;
    static constexpr int kConfigRecordBytes = 514;
    static constexpr int kConfigTextUnits = 128;
    // Larger glyph files are refused: more than any cell size makes.
    static constexpr qint64 kMaxFontFileBytes = 128LL * 1024 * 1024;

    CFontLibrary();
    ~CFontLibrary();
    CFontLibrary(const CFontLibrary&) = delete;
    CFontLibrary& operator=(const CFontLibrary&) = delete;

    // The project whose folders the library reads and writes; none: no
    // project folders.
    void SetProject(CProjectManager* project) { m_pProject = project; }

    void Reset();
    void FillSystemFonts();
    void FillModuleFonts();
    void FillUserFontSlots();
    void FillExtFontSlots();
    FontList& GetSystemFontList() { return m_systemFontList; }
    FontList& GetModuleFontList() { return m_moduleFontList; }
    FontList& GetUserFontList() { return m_userFontList; }
    FontList& GetExtFontList() { return m_extFontList; }
    const QList<_FONT_File_Data>& GetFontDataList() const { return m_fontDataList; }
    const QList<_FONT_Ext_File_Data>& GetExtFontDataList() const { return m_extFontDataList; }

    // Look-ups: exact, case-sensitive names; the first match in list order.
    __Font_Library_Info* FindModuleFontById(uint16_t id);
    __Font_Library_Info* FindUserFontSlotById(uint16_t id);
    __Font_Library_Info* FindExtFontSlotById(uint16_t id);
    __Font_Library_Info* FindModuleFontByName(const QString& name);
    __Font_Library_Info* FindSystemFontByName(const QString& name);
    __Font_Library_Info* FindUserFontSlotByName(const QString& name);
    __Font_Library_Info* FindExtFontSlotByName(const QString& name);
    bool IsModuleFontName(const QString& name) const;
    QString GetFontNameById(uint16_t id) const;
    uint16_t GetFontIdByName(const QString& name) const;
    CFontSize GetFontSize(const QString& name) const;
    CFontSize GetFontGlyphSize(const QString& name) const;
    int GetFontHeightByName(const QString& name) const;
    QString GetPreviewFontName(uint16_t moduleFontId) const;
    static uint16_t GetSystemFontKind(uint16_t id);
    static uint16_t GetModuleFontKind(uint16_t id);
    static CFontSize GetStandardFontSize(uint16_t id);
    const _FONT_File_Data* FindProjectFontById(uint16_t id) const;
    const _FONT_File_Data* FindProjectFontByName(const QString& name) const;
    const _FONT_Ext_File_Data* FindExtFontById(uint16_t id) const;

    void SetCountry(int id) { m_nCountry = id; }
    int GetCountry() const { return m_nCountry; }
    void SetCodePage(int id) { m_nCodePage = id; }
    int GetCodePage() const { return m_nCodePage; }
    int GetCountryTableIndex() const;
    int GetCodePageTableIndex() const;
    // The Windows code page of an encoding id: 936 for GB2312 and GBK (and
    // GB2312 shown as traditional), 950 BIG5, 932 Shift-JIS, 949 Korean; a
    // one-byte code page is its own number.
    static int WindowsCodePage(int encoding);

    static bool ParseFontFileName(const QString& name, uint16_t* kind, int width, int height);
    static int ListFontFiles(const QString& folder, QStringList* list, uint16_t kind, int width, int height);
    QString GetProjectFontFolder() const;
    // The program font folder, "Font/" in the program's data folder (the
    // program's own folder in a build tree, share/velquin/ installed).
    static QString GetProgramFontFolder();
    // The user's font folder, "Font/" in the per-user configuration
    // folder: the font files the user imported and those the font builder
    // made for module slots (the program never writes into its own
    // folder). Searched after the shipped one; not made here.
    static QString GetUserFontFolder();
    // Copies the font file `source` into the user's font folder (made when
    // missing) as `name`; false, with the line of why in *error, when the
    // folder cannot be made or the file cannot be written there.
    static bool ImportUserFontFile(const QString& source, const QString& name, QString* error);
    // Makes the font folder `folder` (the user's, or one given instead)
    // with every level it lacks; false, with the folder that could not take
    // the level and the system's reason in *error, when it cannot be made.
    static bool MakeFontFolder(const QString& folder, QString* error);
    // The path of a font file by name: the shipped folder, else the user's
    // folder, else the project font folder; empty when none holds it.
    QString FindFontFile(const QString& fileName) const;
    // Takes a TrueType file into the project font folder (made when it is
    // missing) for an extension slot under its own file name and names the
    // slot after it. A source that does not exist, a name that is not a
    // plain file name, or a file of that name already in the folder: nothing
    // happens and an empty text is returned. A file that FreeType cannot
    // read whole is refused with an output line saying why. Otherwise the
    // file name, or an empty text (with the reason in `error`) when the copy
    // failed.
    QString ImportTrueTypeFont(uint16_t id, const QString& sourcePath, QString* error = nullptr);
    static QString SubText(const QString& text, int first, int last);

    // ---- Per-project state ----
    void LoadProjectFonts();
    void ReadFontConfig();
    // False when the file could not be written (an existing one is kept).
    bool SaveFontConfig();
    // The bytes SaveFontConfig writes.
    QByteArray BuildFontConfig() const;
    // A slot record of "fconfg.qxf" left out: its name or file is no plain
    // file name.
    struct RefusedSlotName {
        uint16_t id;
        QString name;
    };
    // Fills the slots from the bytes of a "fconfg.qxf"; false (nothing
    // changed) for bytes beyond the largest file the layout allows. A record
    // whose name (or, for a module slot, file) is no plain file name leaves
    // its slot free and is added to `refused`. What is read of a damaged
    // file is taken, and `damage` gets the reasons it is damaged (a header
    // cut short or of another word, records missing or bytes after them,
    // records of no slot, user or extension records without their numbers,
    // a slot given by more than one record and the slots then left without
    // one, a module slot whose file and name do not go together, a 48x48
    // partner not named after its 24x24 slot, a user slot of no user
    // font's kind or cell).
    bool ParseFontConfig(const QByteArray& bytes, QList<RefusedSlotName>* refused = nullptr,
                         QStringList* damage = nullptr);
    // The slot calls take a name that is empty or a plain file name; any
    // other leaves the slot as it was, with a line: 0 or false then.
    int AssignModuleFont(uint16_t id, const QString& name);
    void ClearModuleFont(uint16_t id);
    bool UpdateUserFontSlot(uint16_t id, const QString& name, int width, uint32_t dbcsWidthOn, int dbcsWidth, int height,
                            uint16_t type, const QString& face1, const QString& face2);
    bool UpdateExtFontSlot(uint16_t id, const QString& name, int width, uint32_t dbcsWidthOn, int dbcsWidth, int height,
                           uint16_t type, const QString& face1, const QString& face2);
    void DeleteUserFont(uint16_t id);
    void DeleteExtFont(uint16_t id);
    void LoadFontData();
    void CheckExtFontFiles();
    void ReloadUserFontData(const __Font_Library_Info& slot);
    void ReloadModuleFontData(uint16_t id, const QString& name, const QString& partnerName);
    void ClearExtFontData();
    void ClearFontData();
    // The whole file, or a null array when it cannot be opened (size left
    // unchanged) or is larger than kMaxFontFileBytes (then refused with a
    // message naming it).
    static QByteArray ReadWholeFile(const QString& path, uint32_t* size);
    // The 48x48 partner of a 24x24 double-byte slot, or kNoFontId.
    static uint16_t PartnerSlot(uint16_t id);
    // The name a partner slot gets for the 24x24 font name.
    static QString PartnerFontName(const QString& name);
    // File names of a user font's glyph files in the project font folder.
    static QString UserFontFileName(char letter, uint16_t id, int width, int height);
    static QString ExtMetricsFileName(uint16_t id);
    // The settings file of a user font.
    static QString SettingsFileName(uint16_t id);
    // True for a name that stays inside the folder it is joined to: not
    // empty, no "/", "\" or NUL, not "." or "..". Slot texts come from
    // project files.
    static bool IsPlainFileName(const QString& name);

    // ---- Compilation into the output ----
    // True when every font file and the font table were written.
    bool CompileFonts();
    int WriteFontTableXml(const QString& outputFolder);
    void CopyCodePageTable(const QString& outputFolder);

private:
    void updateSlot(__Font_Library_Info* slot, const QString& name, int width, uint32_t dbcsWidthOn, int dbcsWidth,
                    int height, uint16_t type, const QString& face1, const QString& face2);
    void loadUserFontFiles(_FONT_Ext_File_Data& entry, const __Font_Library_Info& slot);
    QString configFolder() const;

    FontList m_systemFontList;
    FontList m_moduleFontList;
    FontList m_userFontList;
    FontList m_extFontList;
    int m_nCountry = 17;
    int m_nCodePage = 256;
    QList<_FONT_File_Data> m_fontDataList;
    QList<_FONT_Ext_File_Data> m_extFontDataList;
    CProjectManager* m_pProject = nullptr;
};

// The fonts of the open project: the application object's library, which
// it installs at start-up; without it, a library of its own with no
// project.
CFontLibrary& FontLibrary();
// Installs a library that outlives its use; nullptr goes back to the own one.
void SetFontLibrary(CFontLibrary* library);
