// The library's per-project state: the font configuration file
// "fconfg.qxf", the slot operations of the font pages, and the glyph files
// of the project's fonts in memory.
#include "fonts/maker/CFontLibrary.h"

#include "app/core/CMainWindowLink.h"
#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fonts/maker/CFontSettings.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/TrueTypeFile.h"
#include "fw/text/StrToL.h"
#include "project/CProjectManager.h"
#include "project/FileGroupTelling.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <iterator>

namespace {

const QString kConfigFileName = QStringLiteral("fconfg.qxf");
constexpr char16_t kHeaderWord[] = u"KXM_EDITOR";

// The largest file the layout allows: a 16-bit record count.
constexpr qint64 kMaxConfigBytes =
    CFontLibrary::kConfigHeaderBytes + 0xFFFFLL * CFontLibrary::kConfigRecordBytes;

void put16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

uint16_t get16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

// A text of at most 128 units into its field; a longer one is not stored.
void putText(char* field, const QString& text)
{
    if (text.isEmpty() || text.size() > CFontLibrary::kConfigTextUnits)
        return;
    for (qsizetype i = 0; i < text.size(); ++i)
        put16(field + 2 * i, text.at(i).unicode());
}

// A field up to its first zero unit, never beyond its 128 units.
QString getText(const char* field)
{
    QString text;
    for (int i = 0; i < CFontLibrary::kConfigTextUnits; ++i) {
        const uint16_t u = get16(field + 2 * i);
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return text;
}

// Text 1 of a user or extension slot: "%4d,%d,%d," then the face text.
// Decoding stops at the first part that lacks its ","; false then.
bool decodeSlotText(const QString& text, __Font_Library_Info* slot)
{
    qsizetype from = 0;
    uint16_t* fields[] = {&slot->width, &slot->height, &slot->type};
    for (uint16_t* field : fields) {
        const qsizetype comma = text.indexOf(u',', from);
        if (comma < 0)
            return false;
        *field = static_cast<uint16_t>(StrToL(QStringView(text).mid(from, comma - from), 10));
        from = comma + 1;
    }
    slot->file = text.mid(from);
    return true;
}

bool hasHeaderWord(const QByteArray& bytes)
{
    for (int i = 0; i < 10; ++i)
        if (get16(bytes.constData() + 2 * i) != kHeaderWord[i])
            return false;
    return true;
}

// An output line of the text table with its markers filled.
QString outputLine(int text, const QStringList& values)
{
    return FillTextMarkers(UiTexts().Output(text), values);
}

// A slot's name is stored in the configuration file and joined to the font
// folders, so the slot calls take only what the reader takes back: an empty
// name or a plain file name. Any other is refused with a line.
bool takesSlotName(const QString& name)
{
    if (name.isEmpty() || CFontLibrary::IsPlainFileName(name))
        return true;
    PrintOutput(outputLine(OutputText::NameNotTaken, {name, UiTexts().Output(OutputText::PlainNameRule)}));
    return false;
}

QString encodeSlotText(const __Font_Library_Info& slot)
{
    return QString::asprintf("%4d,%d,%d,", slot.width, slot.height, slot.type) + slot.file;
}

struct Partner {
    uint16_t slot;
    uint16_t partner;
};
constexpr Partner kPartners[] = {{0, 1}, {19, 22}, {25, 29}, {26, 30}};

bool isPartnerSlot(uint16_t id)
{
    return std::any_of(std::begin(kPartners), std::end(kPartners), [id](const Partner& p) { return p.partner == id; });
}

// The full-width file letter of a code page, or 0.
char fullWidthLetter(int codePage)
{
    switch (codePage) {
    case 256: return 'C';
    case 257: return 'D';
    case 260: return 'G';
    case 261: return 'E';
    case 262: return 'F';
    case 932: return 'E';
    default: return 0;
    }
}

} // namespace

uint16_t CFontLibrary::PartnerSlot(uint16_t id)
{
    for (const Partner& p : kPartners)
        if (p.slot == id)
            return p.partner;
    return kNoFontId;
}

QString CFontLibrary::PartnerFontName(const QString& name)
{
    QString middle;
    const qsizetype underscore = name.indexOf(u'_');
    if (underscore >= 0) {
        const qsizetype open = name.indexOf(u'(', underscore);
        middle = open >= 0 ? name.mid(underscore, open - underscore) : QString();
    }
    return QStringLiteral("48") + middle + QStringLiteral("(48x48)");
}

QString CFontLibrary::UserFontFileName(char letter, uint16_t id, int width, int height)
{
    return QString::asprintf("%d%c_%dx%d.bin", id, letter, width, height);
}

QString CFontLibrary::ExtMetricsFileName(uint16_t id) { return QString::asprintf("%dEXT.bin", id); }

QString CFontLibrary::SettingsFileName(uint16_t id) { return QString::asprintf("%d.ini", id); }

QString CFontLibrary::configFolder() const
{
    if (!m_pProject || !QDir::isAbsolutePath(m_pProject->m_strLocation))
        return {};
    return m_pProject->GetFontDir();
}

QByteArray CFontLibrary::BuildFontConfig() const
{
    const qsizetype count = m_moduleFontList.size() + m_userFontList.size() + m_extFontList.size();
    QByteArray bytes(kConfigHeaderBytes + count * kConfigRecordBytes, '\0');
    char* p = bytes.data();
    for (int i = 0; i < 10; ++i)
        put16(p + 2 * i, kHeaderWord[i]);
    put16(p + 20, static_cast<uint16_t>(count));
    char* record = p + kConfigHeaderBytes;
    for (const __Font_Library_Info& slot : m_moduleFontList) {
        put16(record, slot.id);
        putText(record + 2, slot.file);
        putText(record + 258, slot.name);
        record += kConfigRecordBytes;
    }
    for (const FontList* list : {&m_userFontList, &m_extFontList}) {
        for (const __Font_Library_Info& slot : *list) {
            put16(record, slot.id);
            if (!slot.name.isEmpty()) {
                putText(record + 258, slot.name);
                putText(record + 2, encodeSlotText(slot));
            }
            record += kConfigRecordBytes;
        }
    }
    return bytes;
}

bool CFontLibrary::SaveFontConfig()
{
    const QString folder = configFolder();
    if (folder.isEmpty())
        return false;
    // Back under the name it was found under, in whatever case.
    return fw::WriteFileAtomic(fw::FileIn(folder, kConfigFileName), BuildFontConfig());
}

void CFontLibrary::ReadFontConfig()
{
    const QString folder = configFolder();
    if (folder.isEmpty())
        return;
    const QString path = fw::FileIn(folder, kConfigFileName);
    QFile file(path);
    if (!file.exists())
        return;
    // Read only: a file this user may not write is still the project's
    // font configuration.
    if (!file.open(QIODevice::ReadOnly)) {
        PrintOutput(outputLine(OutputText::FontConfigUnreadable, {path, FailureReasonText(fw::ReadFailureReason(path))}));
        return;
    }
    if (!fw::CanReplaceFileAtomic(path))
        PrintOutput(outputLine(OutputText::FontConfigReadOnly, {path}));
    if (file.size() > kMaxConfigBytes) {
        PrintOutput(outputLine(OutputText::FontConfigTooLarge, {path}));
        return;
    }
    QList<RefusedSlotName> refused;
    QStringList damage;
    ParseFontConfig(file.read(kMaxConfigBytes), &refused, &damage);
    if (!damage.isEmpty())
        PrintOutput(outputLine(OutputText::FontConfigDamaged, {path, damage.join(QStringLiteral("; "))}));
    for (const RefusedSlotName& r : refused)
        PrintOutput(
            GetProjectText(ProjectText::FontSlotNameNotPlain, {path, QString::number(r.id), r.name}));
}

bool CFontLibrary::ParseFontConfig(const QByteArray& bytes, QList<RefusedSlotName>* refused, QStringList* damage)
{
    const auto note = [damage](int text, const QStringList& values = {}) {
        if (damage)
            damage->append(outputLine(text, values));
    };
    if (bytes.size() > kMaxConfigBytes)
        return false;
    if (bytes.size() < kConfigHeaderBytes) {
        note(OutputText::FontConfigShorterThanHeader);
        return true;
    }
    // The header word is not what decides: the records are read all the
    // same.
    if (!hasHeaderWord(bytes))
        note(OutputText::FontConfigHeaderWord);
    const int count = get16(bytes.constData() + 20);
    const qsizetype held = (bytes.size() - kConfigHeaderBytes) / kConfigRecordBytes;
    const qsizetype end = kConfigHeaderBytes + static_cast<qsizetype>(count) * kConfigRecordBytes;
    if (held < count)
        note(OutputText::FontConfigRecordsMissing, {QString::number(held), QString::number(count)});
    else if (bytes.size() > end)
        note(OutputText::FontConfigBytesAfterRecords, {QString::number(bytes.size() - end)});
    int noSlot = 0;
    int noNumbers = 0;
    // What the writer never writes, told beside what is taken: a slot in
    // more than one record (and so another without one), a module slot
    // whose file and name do not go together, a 48x48 partner not named
    // after its 24x24 slot, a user slot of no user font's kind or cell.
    QMap<uint16_t, int> records;
    const QString fontFolder = GetProjectFontFolder();
    for (int i = 0; i < count && i < held; ++i) {
        const char* record = bytes.constData() + kConfigHeaderBytes + static_cast<qsizetype>(i) * kConfigRecordBytes;
        const uint16_t id = get16(record);
        const QString text1 = getText(record + 2);
        const QString text2 = getText(record + 258);
        __Font_Library_Info* slot = id >= 224   ? FindExtFontSlotById(id)
                                    : id >= 160 ? FindUserFontSlotById(id)
                                                : FindModuleFontById(id);
        if (!slot) {
            ++noSlot;
            continue;
        }
        ++records[id];
        // Names are looked up, stored again and joined to font folders: one
        // that is no plain file name leaves its slot free. A module slot's
        // text 1 is its file; a user or extension slot's holds numbers and
        // face names.
        const bool moduleSlot = id < 160;
        const QString* wrong = !text2.isEmpty() && !IsPlainFileName(text2)                  ? &text2
                               : moduleSlot && !text1.isEmpty() && !IsPlainFileName(text1) ? &text1
                                                                                             : nullptr;
        if (wrong) {
            if (refused)
                refused->append({id, *wrong});
            continue;
        }
        if (id >= 224) {
            slot->name = text2;
            if (!decodeSlotText(text1, slot) && !text2.isEmpty())
                ++noNumbers;
        } else if (id >= 160) {
            CFontSettings settings;
            settings.dbcsWidthOn = 0;
            settings.dbcsWidth = 32;
            // A free slot's widths are never used (the font table lists only
            // slots in use, and a font made in it sets them): its settings
            // file is not looked for, which on a slow disk costs a look-up
            // for each of the 64 slots.
            if (!fontFolder.isEmpty() && !text2.isEmpty())
                ReadFontSettingsFile(fw::FileIn(fontFolder, SettingsFileName(id)), &settings);
            slot->dbcsWidthOn = static_cast<uint32_t>(settings.dbcsWidthOn);
            slot->dbcsWidth = static_cast<uint16_t>(settings.dbcsWidth);
            slot->name = text2;
            if (!slot->name.isEmpty() && !decodeSlotText(text1, slot))
                ++noNumbers;
            else if (!slot->name.isEmpty() && (slot->type < kFontKindUserHalf || slot->type > kFontKindUserBoth ||
                                               slot->width == 0 || slot->height == 0))
                note(OutputText::FontConfigUserKind, {QString::number(id), QString::number(slot->type),
                                                      QString::number(slot->width), QString::number(slot->height)});
        } else {
            slot->file = text1;
            slot->name = text2;
            // A name too long for the file's field leaves the field empty.
            const bool together =
                text1 == (text2.isEmpty() ? QString() : text2 + QStringLiteral(".bin")) ||
                (text1.isEmpty() && text2.size() + 4 > kConfigTextUnits) ||
                (text1 == QStringLiteral("NULL") && !text2.isEmpty() && isPartnerSlot(id));
            if (!together)
                note(OutputText::FontConfigFileAndNameApart, {QString::number(id), text1, text2});
        }
    }
    if (noSlot > 0)
        note(OutputText::FontConfigUnknownSlots, {QString::number(noSlot)});
    if (noNumbers > 0)
        note(OutputText::FontConfigSlotTextUnreadable, {QString::number(noNumbers)});
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        if (it.value() > 1)
            note(OutputText::FontConfigSlotTwice, {QString::number(it.key()), QString::number(it.value())});
    // A file of as many records as there are slots names each once; one
    // that does not gave another slot's number to a record.
    QStringList withoutRecord;
    const qsizetype slotCount = m_moduleFontList.size() + m_userFontList.size() + m_extFontList.size();
    if (std::min<qsizetype>(count, held) >= slotCount)
        for (const FontList* list : {&m_moduleFontList, &m_userFontList, &m_extFontList})
            for (const __Font_Library_Info& slot : *list)
                if (!records.contains(slot.id))
                    withoutRecord << QString::number(slot.id);
    if (!withoutRecord.isEmpty())
        note(OutputText::FontConfigSlotsWithoutRecord, {withoutRecord.join(QStringLiteral(", "))});
    // A partner's name is made from its 24x24 slot's font name.
    for (const Partner& pair : kPartners) {
        const __Font_Library_Info* primary = FindModuleFontById(pair.slot);
        const __Font_Library_Info* partner = FindModuleFontById(pair.partner);
        if (!primary || !partner || primary->name.isEmpty() ||
            primary->file != primary->name + QStringLiteral(".bin") || partner->file != QStringLiteral("NULL") ||
            partner->name == PartnerFontName(primary->name))
            continue;
        note(OutputText::FontConfigPartnerNamed, {QString::number(pair.partner), QString::number(pair.slot),
                                                  partner->name, PartnerFontName(primary->name)});
    }
    return true;
}

void CFontLibrary::LoadProjectFonts()
{
    // What killed font runs left in the font folders is finished or
    // removed before their files are read.
    const QString projectFolder = GetProjectFontFolder();
    const fw::FileGroupScope scope = FontFolderGroupScope(projectFolder, GetUserFontFolder());
    if (!projectFolder.isEmpty())
        fw::SweepAbandonedEntries(projectFolder, scope);
    fw::SweepAbandonedEntries(GetUserFontFolder(), scope);
    FillSystemFonts();
    FillModuleFonts();
    FillUserFontSlots();
    FillExtFontSlots();
    ReadFontConfig();
    if (const auto* slot = FindModuleFontById(0); slot && slot->name.isEmpty()) {
        AssignModuleFont(0, QStringLiteral("24_GB2312_SONG (24x24)"));
        AssignModuleFont(31, QStringLiteral("16_ASCII_NewSong (8x16)"));
        AssignModuleFont(37, QStringLiteral("48_ASCII_SONG (24x48)"));
    }
    if (const auto* slot = FindModuleFontById(51); slot && slot->name.isEmpty())
        AssignModuleFont(51, QStringLiteral("24_ASCII_SimSun-ExtB (12x24)"));
    if (const auto* slot = FindModuleFontById(35); slot && slot->name.isEmpty())
        AssignModuleFont(35, QStringLiteral("32_ASCII_NewSong (16x32)"));
    PostMainWindowMessage(WM_FONT_LIST_CHANGED);
    fw::WorkPoint();
    LoadFontData();
    fw::WorkPoint();
    CheckExtFontFiles();
}

int CFontLibrary::AssignModuleFont(uint16_t id, const QString& name)
{
    __Font_Library_Info* slot = FindModuleFontById(id);
    if (!slot || !takesSlotName(name))
        return 0;
    slot->file = name + QStringLiteral(".bin");
    slot->name = name;
    QString partnerName;
    if (__Font_Library_Info* partner = FindModuleFontById(PartnerSlot(id))) {
        partnerName = PartnerFontName(name);
        partner->file = QStringLiteral("NULL");
        partner->name = partnerName;
    }
    ReloadModuleFontData(id, name, partnerName);
    return 1;
}

void CFontLibrary::ClearModuleFont(uint16_t id)
{
    if (__Font_Library_Info* slot = FindModuleFontById(id)) {
        slot->name.clear();
        slot->file.clear();
    }
    if (__Font_Library_Info* partner = FindModuleFontById(PartnerSlot(id))) {
        partner->name.clear();
        partner->file.clear();
    }
}

void CFontLibrary::updateSlot(__Font_Library_Info* slot, const QString& name, int width, uint32_t dbcsWidthOn,
                              int dbcsWidth, int height, uint16_t type, const QString& face1, const QString& face2)
{
    slot->width = static_cast<uint16_t>(width);
    slot->height = static_cast<uint16_t>(height);
    slot->dbcsWidthOn = dbcsWidthOn;
    slot->dbcsWidth = static_cast<uint16_t>(dbcsWidth);
    slot->type = type;
    slot->name = name;
    slot->file = face1;
    if (!face2.isEmpty()) {
        if (!face1.isEmpty())
            slot->file += QStringLiteral(" & ");
        slot->file += face2;
    }
    ReloadUserFontData(*slot);
}

bool CFontLibrary::UpdateUserFontSlot(uint16_t id, const QString& name, int width, uint32_t dbcsWidthOn, int dbcsWidth,
                                      int height, uint16_t type, const QString& face1, const QString& face2)
{
    __Font_Library_Info* slot = FindUserFontSlotById(id);
    if (!slot || !takesSlotName(name))
        return false;
    updateSlot(slot, name, width, dbcsWidthOn, dbcsWidth, height, type, face1, face2);
    return true;
}

bool CFontLibrary::UpdateExtFontSlot(uint16_t id, const QString& name, int width, uint32_t dbcsWidthOn, int dbcsWidth,
                                     int height, uint16_t type, const QString& face1, const QString& face2)
{
    __Font_Library_Info* slot = FindExtFontSlotById(id);
    if (!slot || !takesSlotName(name))
        return false;
    updateSlot(slot, name, width, dbcsWidthOn, dbcsWidth, height, type, face1, face2);
    return true;
}

void CFontLibrary::DeleteUserFont(uint16_t id)
{
    __Font_Library_Info* slot = FindUserFontSlotById(id);
    if (!slot)
        return;
    const QString folder = GetProjectFontFolder();
    if (!folder.isEmpty()) {
        for (char letter : {'A', 'B'})
            QFile::remove(fw::FileIn(folder, UserFontFileName(letter, id, slot->width, slot->height)));
        for (char letter : {'C', 'D', 'E', 'F', 'G'})
            QFile::remove(fw::FileIn(folder, UserFontFileName(letter, id, slot->height, slot->height)));
    }
    slot->height = 0;
    slot->width = 0;
    slot->type = 0;
    slot->name.clear();
}

void CFontLibrary::DeleteExtFont(uint16_t id)
{
    __Font_Library_Info* slot = FindExtFontSlotById(id);
    if (!slot)
        return;
    const QString folder = GetProjectFontFolder();
    // The slot's name is a file of the font folder, never a path elsewhere.
    if (!folder.isEmpty() && IsPlainFileName(slot->name) && QFileInfo(fw::FileIn(folder, slot->name)).isFile())
        QFile::remove(fw::FileIn(folder, slot->name));
    slot->height = 0;
    slot->width = 0;
    slot->type = 0;
    slot->name.clear();
}

QString CFontLibrary::ImportTrueTypeFont(uint16_t id, const QString& sourcePath, QString* error)
{
    const QString fileName = QFileInfo(sourcePath).fileName();
    if (!FindExtFontSlotById(id) || !QFileInfo(sourcePath).isFile() || !IsPlainFileName(fileName))
        return {};
    const QString folder = configFolder();
    if (folder.isEmpty())
        return {};
    const QString target = fw::FileIn(folder, fileName);
    // A file of that name (in any case) is already the project's: nothing
    // is taken.
    if (QFileInfo::exists(target))
        return {};
    // The module and the editor render from the file: one FreeType cannot
    // read whole would compile into fonts without glyphs.
    QString why;
    if (!fw::gfx::CheckTrueTypeFile(sourcePath, &why)) {
        PrintOutput(GetProjectText(ProjectText::TrueTypeFileRefused, sourcePath, why));
        return {};
    }
    if (!fw::CopyFileTo(sourcePath, target, error))
        return {};
    UpdateExtFontSlot(id, fileName, 0, 0, 0, 0, 0, QString(), QString());
    return fileName;
}

QByteArray CFontLibrary::ReadWholeFile(const QString& path, uint32_t* size)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kMaxFontFileBytes) {
        PrintOutput(outputLine(OutputText::FontFileTooLarge, {path}));
        return {};
    }
    QByteArray data = file.readAll();
    if (data.isNull())
        data = QByteArray(""); // an empty file is loaded, with size 0
    if (size)
        *size = static_cast<uint32_t>(data.size());
    return data;
}

void CFontLibrary::LoadFontData()
{
    const QString programFolder = GetProgramFontFolder();
    for (const __Font_Library_Info& m : m_moduleFontList) {
        _FONT_File_Data entry;
        entry.id = m.id;
        entry.name = m.name;
        entry.kind = GetModuleFontKind(m.id);
        const __Font_Library_Info* r = &m;
        for (const Partner& p : kPartners) {
            if (p.partner == m.id) {
                r = FindModuleFontById(p.slot);
                entry.doubled = 1;
            }
        }
        if (r) {
            entry.width = r->width;
            entry.height = r->height;
            const QString path = FindFontFile(r->file);
            if (!path.isEmpty())
                entry.data = ReadWholeFile(path, &entry.size);
        }
        m_fontDataList.append(entry);
    }
    for (const __Font_Library_Info& s : m_systemFontList) {
        static const char* const kFiles[] = {"8_ASCII_Sys.bin",           "8_ASCII_SysBold.bin", "16_ASCII_Sys.bin",
                                             "16_ASCII_Sys_ISO.bin",      "16_ASCII_SysBold.bin", "24_ASCII_Sys.bin",
                                             "24_ASCII_SysBold.bin",      "24_ASCII_SysComicBold.bin",
                                             "32_ASCII_Sys.bin",          "32_ASCII_SysBold.bin", "48_NUM_Sys.bin",
                                             "64_NUM_Sys.bin",            "80_NUM_Sys.bin"};
        _FONT_File_Data entry;
        entry.id = s.id;
        entry.width = s.width;
        entry.height = s.height;
        entry.name = s.name;
        entry.kind = GetSystemFontKind(s.id);
        const char* file = s.id >= 3 && s.id <= 15 ? kFiles[s.id - 3] : "16_ASCII_Sys.bin";
        entry.data = ReadWholeFile(programFolder + QLatin1String(file), &entry.size);
        m_fontDataList.append(entry);
    }
}

void CFontLibrary::loadUserFontFiles(_FONT_Ext_File_Data& entry, const __Font_Library_Info& slot)
{
    // A free slot has no files to look for.
    if (slot.name.isEmpty())
        return;
    const QString folder = GetProjectFontFolder();
    if (folder.isEmpty())
        return;
    // Each file under the name the folder has, in whatever case.
    if (slot.type == kFontKindUserHalf || slot.type == kFontKindUserBoth) {
        entry.dataA =
            ReadWholeFile(fw::FileIn(folder, UserFontFileName('A', slot.id, slot.width, slot.height)), &entry.sizeA);
        entry.dataB =
            ReadWholeFile(fw::FileIn(folder, UserFontFileName('B', slot.id, slot.width, slot.height)), &entry.sizeB);
    }
    if (slot.type == kFontKindUserFull || slot.type == kFontKindUserBoth) {
        if (const char letter = fullWidthLetter(m_nCodePage))
            entry.dataCp = ReadWholeFile(
                fw::FileIn(folder, UserFontFileName(letter, slot.id, slot.height, slot.height)), &entry.sizeCp);
    }
}

void CFontLibrary::CheckExtFontFiles()
{
    for (const __Font_Library_Info& u : m_userFontList) {
        _FONT_Ext_File_Data entry;
        entry.id = u.id;
        entry.name = u.name;
        entry.width = u.width;
        entry.height = u.height;
        entry.kind = u.type;
        loadUserFontFiles(entry, u);
        m_extFontDataList.append(entry);
    }
}

// The reload after an edit loads the full-width file for 932 too, as the
// project-wide load does: the same slot shows the same glyphs either way.
void CFontLibrary::ReloadUserFontData(const __Font_Library_Info& slot)
{
    for (_FONT_Ext_File_Data& entry : m_extFontDataList) {
        if (entry.id != slot.id)
            continue;
        entry.dataA = {};
        entry.dataB = {};
        entry.dataCp = {};
        entry.kind = slot.type;
        entry.width = slot.width;
        entry.height = slot.height;
        entry.name = slot.name;
        entry.sizeA = entry.sizeB = entry.sizeCp = 0;
        loadUserFontFiles(entry, slot);
    }
}

void CFontLibrary::ReloadModuleFontData(uint16_t id, const QString& name, const QString& partnerName)
{
    const QString file = name + QStringLiteral(".bin");
    // The folder that holds the name's file: the shipped one, the user's,
    // else the project's.
    QString folder = GetProjectFontFolder();
    for (const QString& f : {GetProgramFontFolder(), GetUserFontFolder()}) {
        if (QFileInfo(fw::FileIn(f, file)).isFile()) {
            folder = f;
            break;
        }
    }
    _FONT_File_Data* entry = nullptr;
    for (_FONT_File_Data& e : m_fontDataList) {
        if (e.id == id) {
            entry = &e;
            break;
        }
    }
    if (!entry)
        return;
    if (!entry->data.isNull()) {
        entry->data = {};
        entry->name.clear();
    }
    entry->name = name;
    const __Font_Library_Info* slot = FindModuleFontById(id);
    if (!slot)
        return;
    entry->data = folder.isEmpty() || !IsPlainFileName(slot->file)
                      ? QByteArray()
                      : ReadWholeFile(fw::FileIn(folder, slot->file), &entry->size);
    const uint16_t partnerId = PartnerSlot(id);
    if (partnerId == kNoFontId || !FindModuleFontById(partnerId))
        return;
    for (_FONT_File_Data& e : m_fontDataList) {
        if (e.id == partnerId) {
            e.data = entry->data;
            e.size = entry->size;
            e.name = partnerName;
            break;
        }
    }
}

void CFontLibrary::ClearExtFontData() { m_extFontDataList.clear(); }

void CFontLibrary::ClearFontData()
{
    m_fontDataList.clear();
    m_extFontDataList.clear();
}
