// The catalogue: the built-in tables, the look-ups, the index maps and the
// font file names.
#include "fonts/maker/CFontLibrary.h"

#include "fw/base/LayerText.h"
#include "fw/base/ServiceSlot.h"
#include "fw/files/PlainFileName.h"

#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderPath.h"
#include "fw/sys/ProgramFolder.h"
#include "project/CProjectManager.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFileInfo>


namespace {

// A row of the built-in system catalogue. For the "--x" types the width is nominal: the glyphs
// have their own advances, and '@' of type 8 takes 21 pixels where the row says 16.
struct SystemFontRow {
    uint16_t id;
    const char* name;
    const char* typeText;
    uint16_t width;
    uint16_t height;
};

// Stops at id 13. Ids 14 and 15 are known to GetSystemFontKind and GetStandardFontSize, but the
// name and id look-ups do not find them.
const SystemFontRow kSystemFonts[] = {
    {3, "8_ASCII_Sys", "6x8 ASCII (FW)", 6, 8},
    {4, "8_ASCII_SysBold", "8x8 ASCII (FW)", 8, 8},
    {5, "16_ASCII_Sys", "8x16 ASCII (FW)", 8, 16},
    {6, "16_ASCII_Sys_ISO", "--x16 ASCII (VW)", 8, 16},
    {7, "16_ASCII_SysBold", "--x16 ASCII (VW)", 8, 16},
    {8, "24_ASCII_Sys", "--x24 ASCII (VW)", 16, 24},
    {9, "24_ASCII_SysBold", "--x24 ASCII (VW)", 16, 24},
    {10, "24_ASCII_SysComicBold", "--x24 ASCII (VW)", 16, 24},
    {11, "32_ASCII_Sys", "--x32 ASCII (VW)", 16, 32},
    {12, "32_ASCII_SysBold", "--x32 ASCII (VW)", 16, 32},
    {13, "48_NUM_Sys", "--x48 NUM (VW)", 36, 48},
};

// Two module slots of one type and size. The arrays go by the same index: the base of ids[0] is
// baseIds[0], the slot whose font supplies the half-width characters.
struct ModuleFontPair {
    const char* typeText;
    uint16_t ids[2];
    uint16_t baseIds[2];
    uint16_t width;
    uint16_t height;
};

// Marks the pairs that have no half-width base; GetFontGlyphSize then uses the font's own size.
constexpr uint16_t N = kNoFontId;

// The 29 pairs become 58 rows in the module list, in this order. The order counts where a look-up
// by name can match several rows, since the first one wins.
const ModuleFontPair kModuleFonts[] = {
    {"8x16 ASCII+EXT (FW)", {31, 32}, {N, N}, 8, 16},
    {"9x18 ASCII+EXT (FW)", {63, 64}, {N, N}, 9, 18},
    {"10x20 ASCII+EXT (FW)", {65, 66}, {N, N}, 10, 20},
    {"12x24 ASCII+EXT (FW)", {51, 52}, {N, N}, 12, 24},
    {"16x24 ASCII+EXT (FW)", {33, 34}, {N, N}, 16, 24},
    {"14x28 ASCII+EXT (FW)", {53, 55}, {N, N}, 14, 28},
    {"16x32 ASCII+EXT (FW)", {35, 36}, {N, N}, 16, 32},
    {"24x48 ASCII+EXT (FW)", {37, 38}, {N, N}, 24, 48},
    {"32x64 ASCII (FW)", {57, 58}, {N, N}, 32, 64},
    {"36x72 ASCII (FW)", {61, 62}, {N, N}, 36, 72},
    {"64x128 ASCII (FW)", {59, 60}, {N, N}, 64, 128},
    {"16x16 GB2312 (FW)", {17, 18}, {31, 32}, 16, 16},
    {"18x18 GB2312 (FW)", {69, 70}, {63, 64}, 18, 18},
    {"24x24 GB2312 (FW)", {0, 19}, {51, 52}, 24, 24},
    {"32x32 GB2312 (FW)", {20, 21}, {35, 36}, 32, 32},
    {"48x48 GB2312 (FW)", {1, 22}, {37, 38}, 48, 48},
    {"16x16 GBK (FW)", {23, 24}, {31, 32}, 16, 16},
    {"18x18 GBK (FW)", {67, 68}, {63, 64}, 18, 18},
    {"24x24 GBK (FW)", {25, 26}, {51, 52}, 24, 24},
    {"28x28 GBK (FW)", {54, 56}, {53, 55}, 28, 28},
    {"32x32 GBK (FW)", {27, 28}, {35, 36}, 32, 32},
    {"48x48 GBK (FW)", {29, 30}, {37, 38}, 48, 48},
    {"24x32 NUM (PVW)", {39, 40}, {N, N}, 24, 32},
    {"32x48 NUM (PVW)", {41, 42}, {N, N}, 32, 48},
    {"40x64 NUM (PVW)", {43, 44}, {N, N}, 40, 64},
    {"48x80 NUM (PVW)", {45, 46}, {N, N}, 48, 80},
    {"72x120 NUM (PVW)", {16, 47}, {N, N}, 72, 120},
    {"96x160 NUM (PVW)", {48, 49}, {N, N}, 96, 160},
    {"120x200 NUM (PVW)", {2, 50}, {N, N}, 120, 200},
};

// The list refers to an array that lives as long as the table below, which is static.
struct StandardSize {
    std::initializer_list<uint16_t> ids;
    CFontSize size;
};

// Covers more ids than the catalogue, 71..74 for instance, but none of the number fonts such as 2,
// 16 or 39..50.
const StandardSize kStandardSizes[] = {
    {{0, 19, 25, 26}, {24, 24}},      {{1, 22, 29, 30}, {48, 48}}, {{3}, {6, 8}},
    {{4}, {8, 8}},                    {{5, 6, 7, 31, 32}, {8, 16}}, {{8, 9, 10, 33, 34}, {16, 24}},
    {{11, 12, 35, 36}, {16, 32}},     {{13}, {36, 48}},             {{14}, {48, 64}},
    {{15}, {60, 80}},                 {{17, 18, 23, 24}, {16, 16}}, {{20, 21, 27, 28}, {32, 32}},
    {{37, 38}, {24, 48}},             {{51, 52}, {12, 24}},         {{53, 55}, {14, 28}},
    {{54, 56}, {28, 28}},             {{57, 58}, {32, 64}},         {{59, 60}, {64, 128}},
    {{61, 62}, {36, 72}},             {{63, 64}, {9, 18}},          {{65, 66}, {10, 20}},
    {{67, 68, 69, 70}, {18, 18}},     {{71}, {7, 14}},              {{72}, {20, 40}},
    {{73}, {22, 44}},                 {{74}, {26, 52}},
};

struct IdMap {
    int from;
    int to;
};

// Maps a code page or an encoding number from 256 up to its table index; a number without a pair
// is handled in GetCodePageTableIndex.
const IdMap kCodePageIndexes[] = {
    {437, 1},   {737, 2},   {852, 3},   {860, 4},   {863, 5},   {865, 6},   {866, 7},   {874, 8},
    {932, 9},   {1250, 10}, {1251, 11}, {1252, 12}, {1253, 13}, {1254, 14}, {1255, 15}, {1256, 16},
    {1257, 17}, {1258, 18}, {256, 19},  {257, 20},  {262, 21},  {260, 22},
};

// The module slot that supplies the half-width characters of a double-byte
// slot (the preview font).
const IdMap kPreviewFonts[] = {
    {0, 51},  {25, 51}, {1, 37},  {29, 37}, {17, 31}, {23, 31}, {18, 32}, {24, 32}, {19, 52}, {26, 52}, {20, 35},
    {27, 35}, {21, 36}, {28, 36}, {22, 38}, {30, 38}, {54, 53}, {56, 55}, {67, 63}, {69, 63}, {68, 64}, {70, 64},
};

// Gives the first match, or null. The pointer leads into the list itself and is const when the
// list is, so it must not be kept across a refill or clear of that list.
template <typename List, typename Pred>
auto findIn(List& list, Pred pred) -> decltype(&list.front())
{
    for (auto& row : list)
        if (pred(row))
            return &row;
    return nullptr;
}

// An unused slot carries its id and the free kind, with no name set.
__Font_Library_Info freeSlot(uint16_t id)
{
    __Font_Library_Info row;
    row.type = kFontKindFree;
    row.id = id;
    return row;
}

// The decimal number at the start of the text, digits only; -1 without one.
int leadingNumber(const QString& text)
{
    // Reads "24x24" as 24 and gives -1 for "x24" or an empty text.
    int value = 0;
    int digits = 0;
    for (QChar c : text) {
        // isDigit accepts the digits of other scripts too; the second test keeps to ASCII, which
        // the subtraction below relies on.
        if (!c.isDigit() || c.unicode() > 0x7F)
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Nine digits always fit an int; a tenth makes the text count as no number.
        if (++digits > 9)
            return -1;
    }
    return digits ? value : -1;
}

} // namespace

CFontLibrary::CFontLibrary()
{
    FillSystemFonts();
    FillModuleFonts();
    FillUserFontSlots();
    FillExtFontSlots();
}

CFontLibrary::~CFontLibrary() { ClearFontData(); }

// Goes back to an empty project. The system list stays, as it does not depend on one, but the
// module list is left empty here, whereas the constructor fills it.
void CFontLibrary::Reset()
{
    FillUserFontSlots();
    FillExtFontSlots();
    m_moduleFontList.clear();
    ClearFontData();
    // These defaults lead to table index 1 in GetCountryTableIndex and 19 in
    // GetCodePageTableIndex.
    m_nCountry = 17;
    m_nCodePage = 256;
}

void CFontLibrary::FillSystemFonts()
{
    // Clearing first lets the fill be repeated without doubling the rows.
    m_systemFontList.clear();
    for (const SystemFontRow& r : kSystemFonts) {
        __Font_Library_Info row;
        row.id = r.id;
        row.name = QString::fromLatin1(r.name);
        row.typeText = QString::fromLatin1(r.typeText);
        row.width = r.width;
        row.height = r.height;
        m_systemFontList.append(row);
    }
}

// Rows get their ids, base, type text and size but no name, so look-ups by name pass over them
// until a name is set.
void CFontLibrary::FillModuleFonts()
{
    m_moduleFontList.clear();
    for (const ModuleFontPair& pair : kModuleFonts) {
        for (int i = 0; i < 2; ++i) {
            __Font_Library_Info row;
            row.id = pair.ids[i];
            row.baseId = pair.baseIds[i];
            row.typeText = QString::fromLatin1(pair.typeText);
            row.width = pair.width;
            row.height = pair.height;
            m_moduleFontList.append(row);
        }
    }
}

// Makes the 64 user slots 160..223 anew as free ones; what the rows held before is lost.
void CFontLibrary::FillUserFontSlots()
{
    m_userFontList.clear();
    for (uint16_t id = 160; id <= 223; ++id)
        m_userFontList.append(freeSlot(id));
}

// The eight slots 224..231 follow directly on the user slots, so the two ranges do not overlap.
void CFontLibrary::FillExtFontSlots()
{
    m_extFontList.clear();
    for (uint16_t id = 224; id <= 231; ++id)
        m_extFontList.append(freeSlot(id));
}

// kNoFontId means no font, so it is turned away before the search. The row returned can be changed
// in place.
__Font_Library_Info* CFontLibrary::FindModuleFontById(uint16_t id)
{
    if (id == kNoFontId)
        return nullptr;
    return findIn(m_moduleFontList, [id](const auto& r) { return r.id == id; });
}

__Font_Library_Info* CFontLibrary::FindUserFontSlotById(uint16_t id)
{
    if (id == kNoFontId)
        return nullptr;
    return findIn(m_userFontList, [id](const auto& r) { return r.id == id; });
}

__Font_Library_Info* CFontLibrary::FindExtFontSlotById(uint16_t id)
{
    if (id == kNoFontId)
        return nullptr;
    return findIn(m_extFontList, [id](const auto& r) { return r.id == id; });
}

// Defines the four look-ups by name. The empty name is refused because free slots have none, and
// the first of them would match.
#define FIND_BY_NAME(function, list)                                                                                   \
    __Font_Library_Info* CFontLibrary::function(const QString& name)                                                   \
    {                                                                                                                  \
        if (name.isEmpty())                                                                                            \
            return nullptr;                                                                                            \
        return findIn(list, [&name](const auto& r) { return r.name == name; });                                       \
    }
FIND_BY_NAME(FindModuleFontByName, m_moduleFontList)
FIND_BY_NAME(FindSystemFontByName, m_systemFontList)
FIND_BY_NAME(FindUserFontSlotByName, m_userFontList)
FIND_BY_NAME(FindExtFontSlotByName, m_extFontList)
#undef FIND_BY_NAME

bool CFontLibrary::IsModuleFontName(const QString& name) const
{
    return !name.isEmpty() && findIn(m_moduleFontList, [&name](const auto& r) { return r.name == name; });
}

// Built-in system and module ids do not overlap, so the order of the lists does not matter for
// them. An empty result can mean an unknown id as well as a row without a name.
QString CFontLibrary::GetFontNameById(uint16_t id) const
{
    for (const FontList* list : {&m_systemFontList, &m_moduleFontList, &m_userFontList, &m_extFontList})
        if (const auto* row = findIn(*list, [id](const auto& r) { return r.id == id; }))
            return row->name;
    return {};
}

// An empty name is looked up like any other: it finds the first row
// without a name.
uint16_t CFontLibrary::GetFontIdByName(const QString& name) const
{
    // In a newly built catalogue the system rows all have names, so an empty name gives 31, the
    // first module row. After Reset the module list is empty and it gives 160.
    for (const FontList* list : {&m_systemFontList, &m_moduleFontList, &m_userFontList, &m_extFontList})
        if (const auto* row = findIn(*list, [&name](const auto& r) { return r.name == name; }))
            return row->id;
    return kNoFontId;
}

CFontSize CFontLibrary::GetFontSize(const QString& name) const
{
    // Module rows come before system rows here, unlike in GetFontIdByName, so a name in both lists
    // gives the module font's size.
    for (const FontList* list : {&m_moduleFontList, &m_systemFontList, &m_userFontList, &m_extFontList})
        if (const auto* row = findIn(*list, [&name](const auto& r) { return r.name == name; }))
            return {row->width, row->height};
    // An unknown name still gets a usable size instead of zeros.
    return {8, 16};
}

// For a double-byte module font this is the size of its half-width base: slot 19, 24x24, has base
// 52 and gives 12x24. EXT slots are not searched, and an unknown name gives 0 by 0.
CFontSize CFontLibrary::GetFontGlyphSize(const QString& name) const
{
    if (const auto* row = findIn(m_moduleFontList, [&name](const auto& r) { return r.name == name; })) {
        if (row->baseId == kNoFontId)
            return {row->width, row->height};
        const uint16_t base = row->baseId;
        // The base is itself a row of the module list; if that row is not there the size is 0 by
        // 0, not the font's own.
        if (const auto* b = findIn(m_moduleFontList, [base](const auto& r) { return r.id == base; }))
            return {b->width, b->height};
        return {0, 0};
    }
    for (const FontList* list : {&m_systemFontList, &m_userFontList})
        if (const auto* row = findIn(*list, [&name](const auto& r) { return r.name == name; }))
            return {row->width, row->height};
    return {0, 0};
}

// Tells an unknown name by -1. EXT slots are not searched.
int CFontLibrary::GetFontHeightByName(const QString& name) const
{
    for (const FontList* list : {&m_systemFontList, &m_moduleFontList, &m_userFontList})
        if (const auto* row = findIn(*list, [&name](const auto& r) { return r.name == name; }))
            return row->height;
    return -1;
}

// Goes by kPreviewFonts, which repeats the pairing of baseIds in kModuleFonts; a changed pair has
// to be changed in both. Empty for a slot without a pair, and also when the base row is absent or
// has no name.
QString CFontLibrary::GetPreviewFontName(uint16_t moduleFontId) const
{
    for (const IdMap& m : kPreviewFonts) {
        if (m.from != moduleFontId)
            continue;
        const uint16_t base = static_cast<uint16_t>(m.to);
        if (const auto* row = findIn(m_moduleFontList, [base](const auto& r) { return r.id == base; }))
            return row->name;
        return {};
    }
    return {};
}

uint16_t CFontLibrary::GetSystemFontKind(uint16_t id) { return id >= 3 && id <= 15 ? kFontKindSystem : 0; }

// The special ids are tested first and what is left up to 74 is ASCII, so a new double-byte or
// number id must be added above that last return. Id 31 gives ASCII, 54 GBK and 160 gives 0.
uint16_t CFontLibrary::GetModuleFontKind(uint16_t id)
{
    if (id == 0 || id == 1 || (id >= 17 && id <= 22) || id == 69 || id == 70)
        return kFontKindGb2312;
    if (id == 2 || (id >= 13 && id <= 16) || (id >= 39 && id <= 50))
        return kFontKindNumber;
    if ((id >= 23 && id <= 30) || id == 54 || id == 56 || id == 67 || id == 68)
        return kFontKindGbk;
    if (id > 74)
        return 0;
    return kFontKindAscii;
}

// Goes by the fixed table and not by the catalogue rows, so it answers the same after Reset. An id
// without an entry, such as 39, gives 0 by 0.
CFontSize CFontLibrary::GetStandardFontSize(uint16_t id)
{
    for (const StandardSize& s : kStandardSizes)
        for (uint16_t i : s.ids)
            if (i == id)
                return s.size;
    return {0, 0};
}

// The pointer leads into the list of loaded fonts, so it must not be used after that list has been
// changed or cleared.
const _FONT_File_Data* CFontLibrary::FindProjectFontById(uint16_t id) const
{
    return findIn(m_fontDataList, [id](const auto& r) { return r.id == id; });
}

const _FONT_File_Data* CFontLibrary::FindProjectFontByName(const QString& name) const
{
    return findIn(m_fontDataList, [&name](const auto& r) { return r.name == name; });
}

const _FONT_Ext_File_Data* CFontLibrary::FindExtFontById(uint16_t id) const
{
    return findIn(m_extFontDataList, [id](const auto& r) { return r.id == id; });
}

// Countries 18..27 give 2..11; 17 and everything else give 1.
int CFontLibrary::GetCountryTableIndex() const { return m_nCountry >= 18 && m_nCountry <= 27 ? m_nCountry - 16 : 1; }

int CFontLibrary::GetCodePageTableIndex() const
{
    for (const IdMap& m : kCodePageIndexes)
        if (m.from == m_nCodePage)
            return m.to;
    // The index of 256, so an unlisted code page is treated like the default: 1252 gives 12, while
    // 261 ends up here.
    return 19;
}

// Turns the encoding numbers from 256 up into Windows code pages. Other values pass unchanged, as
// they are code pages already: 1252 stays 1252.
int CFontLibrary::WindowsCodePage(int encoding)
{
    switch (encoding) {
    case 256:
    case 257:
    case 259:
        return 936;
    case 260:
        return 950;
    case 261:
        return 932;
    case 262:
        return 949;
    default:
        return encoding;
    }
}

// Accepts names like "24_GBK_Sans(24x24).bin": a positive number, an underscore, a kind word, then
// the size in brackets. `kind` is set to 0 at the start and to the kind found at the very end, so
// a refused name leaves 0. `kind` may be null.
bool CFontLibrary::ParseFontFileName(const QString& name, uint16_t* kind, int width, int height)
{
    uint16_t dummy = 0;
    if (!kind)
        kind = &dummy;
    *kind = 0;
    if (name.size() < 4 || name.right(4).toUpper() != QLatin1String(".BIN"))
        return false;
    const qsizetype u = name.indexOf(u'_');
    // The text must begin with digits, and the first underscore cannot be its first character.
    if (u <= 0 || leadingNumber(name) <= 0)
        return false;
    struct KindWord {
        const char* word;
        uint16_t kind;
    };
    // The order decides when a name holds several of these words: with both "_ASCII_" and "_GBK_"
    // it counts as ASCII.
    const KindWord words[] = {
        {"_ASCII_", kFontKindAscii}, {"_GB2312_", kFontKindGb2312}, {"_GBK_", kFontKindGbk}, {"_NUM_", kFontKindNumber}};
    qsizetype k = -1;
    uint16_t found = 0;
    for (const KindWord& w : words) {
        // The search starts on the first underscore and not after it, since that underscore may
        // open the kind word.
        k = name.indexOf(QLatin1String(w.word), u);
        if (k >= 0) {
            found = w.kind;
            break;
        }
    }
    if (k < 0)
        return false;
    // Looked for from the kind word on, so brackets earlier in the name do not matter.
    const qsizetype open = name.indexOf(u'(', k);
    const qsizetype close = name.indexOf(u')', k);
    if (open < 0 || close < 0 || open > close)
        return false;
    const QString size = name.mid(open + 1, close - open - 1);
    const qsizetype x = size.indexOf(u'x');
    if (x < 0)
        return false;
    // Just the leading digits count: "24x32b" gives 24 and 32. The separator has to be a small x.
    const int w = leadingNumber(size.left(x));
    const int h = leadingNumber(size.mid(x + 1));
    if (w <= 0 || h <= 0)
        return false;
    // The size is compared only when both values are given; a 0 in either accepts every size.
    if (width != 0 && height != 0 && (w != width || h != height))
        return false;
    *kind = found;
    return true;
}

// Returns the number of matches, also with a null `list`, so it can be used just to count. The
// list is emptied even when the folder does not exist.
int CFontLibrary::ListFontFiles(const QString& folder, QStringList* list, uint16_t kind, int width, int height)
{
    if (list)
        list->clear();
    if (!QFileInfo(folder).isDir())
        return 0;
    int added = 0;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& file : fw::ListFolder(folder, fw::ListFiles)) {
        uint16_t k = 0;
        if (QFileInfo(base + file).isFile() && ParseFontFileName(file, &k, width, height) && k == kind) {
            // Drops the last suffix alone, so dots inside the font's name stay.
            if (list)
                list->append(QFileInfo(file).completeBaseName());
            ++added;
        }
    }
    return added;
}

// Empty without a project, without an absolute location, or while the folder does not exist, as it
// is not created here. Otherwise the path ends in '/', so a file name can be added directly.
QString CFontLibrary::GetProjectFontFolder() const
{
    if (!m_pProject || !QDir::isAbsolutePath(m_pProject->m_strLocation))
        return {};
    const QString folder = fw::ResolvePath(m_pProject->GetProjectDir(), QStringLiteral("Resource/Font")) + u'/';
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString CFontLibrary::GetProgramFontFolder() { return fw::ProgramDataFolder() + QStringLiteral("Font/"); }

QString CFontLibrary::GetUserFontFolder() { return fw::UserConfigFolder() + QStringLiteral("Font/"); }

bool CFontLibrary::ImportUserFontFile(const QString& source, const QString& name, QString* error)
{
    const QString folder = GetUserFontFolder();
    // The folder is made first, and the copy is tried only if that worked, so `error` tells of the
    // step that failed.
    return MakeFontFolder(folder, error) && fw::CopyFileAtomic(source, folder + name, error);
}

bool CFontLibrary::MakeFontFolder(const QString& folder, QString* error)
{
    // Has to exist before the folder is made, because it takes in the path and reason of a failure
    // in that call.
    fw::FileFailureCapture failure;
    if (fw::CreateFolderPath(folder))
        return true;
    // Named by the folder that could not take the level it lacks.
    const QString level = QDir::cleanPath(failure.Path().isEmpty() ? folder : failure.Path());
    // Names the parent of the level that failed: for "/a/b/Font" the message says "/a/b/". The
    // cleaned path has no slash at its end, which would otherwise be the one found.
    if (error)
        *error = fw::TextOf(fw::LayerText::CannotWriteIn,
                            {level.left(level.lastIndexOf(u'/') + 1), FailureReasonText(failure.Reason())});
    return false;
}

QString CFontLibrary::FindFontFile(const QString& fileName) const
{
    if (!IsPlainFileName(fileName))
        return {};
    // The first folder that has the file wins, so a program font hides a user or project font of
    // the same file name.
    for (const QString& folder : {GetProgramFontFolder(), GetUserFontFolder(), GetProjectFontFolder()}) {
        // The project folder can be empty; joining a name to it would point at some other place,
        // so it is passed over.
        const QString path = folder.isEmpty() ? QString() : fw::FileIn(folder, fileName);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool CFontLibrary::IsPlainFileName(const QString& name) { return fw::IsPlainFileName(name); }

// `last` is included: 1 to 5 of "(24x24)" gives "24x24". A range that reaches outside the text
// gives an empty string, not a shortened part.
QString CFontLibrary::SubText(const QString& text, int first, int last)
{
    if (last < first || last >= text.size() || first < 0)
        return {};
    return text.mid(first, last - first + 1);
}

namespace {
// Shared by the two functions below. A font build reads the library from its worker thread, so the
// library must not be replaced or destroyed while a job runs.
fw::ServiceSlot<CFontLibrary> g_fontLibrary;
}

CFontLibrary& FontLibrary() { return g_fontLibrary.Get(); }

void SetFontLibrary(CFontLibrary* library) { g_fontLibrary.Set(library); }
