#include "project/EditorStateData.h"

#include "app/core/TextTable.h"
#include "fw/base/ServiceSlot.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "project/ProjectTexts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr char kFileName[] = "data.bin";

// Offsets of the fields in the file.
enum Offset : int {
    kOffMagic = 0,
    kOffSize = 4,
    kOffSaveBeforeCompile = 8,
    kOffRememberSaveChoice = 12,
    kOffOutputImageFile = 16,
    kOffOpenOutputFolder = 20,
    kOffCompileBeforeDownload = 24,
    kOffGammaRed = 28,
    kOffGammaGreen = 32,
    kOffGammaBlue = 36,
    kOffLanguage = 40,
    kOffCompileOrphanBackgrounds = 44,
    kOffReserved1 = 48,
    kOffReserved2 = 52,
    kOffReserved = 56,
};

void put32(QByteArray& b, int off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t get32(const QByteArray& b, int off)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b.at(off + i));
    return v;
}

uint32_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float bitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The settings a user changes, by their place in the record: flags (or the
// language), 0 or 1, or a gamma from 0.5 to 1.5. Saving before a compile
// and remembering the answer are set together (by the question and by the
// settings dialog): they count as one setting.
struct SettingField {
    int offset;
    int words;
    bool gamma;
};
constexpr SettingField kSettingFields[] = {
    {kOffSaveBeforeCompile, 2, false}, {kOffOutputImageFile, 1, false}, {kOffOpenOutputFolder, 1, false},
    {kOffCompileBeforeDownload, 1, false}, {kOffGammaRed, 1, true}, {kOffGammaGreen, 1, true},
    {kOffGammaBlue, 1, true}, {kOffLanguage, 1, false}, {kOffCompileOrphanBackgrounds, 1, false},
};

bool holdsValidSetting(const QByteArray& b, const SettingField& field)
{
    if (b.size() < field.offset + 4 * field.words)
        return false;
    for (int i = 0; i < field.words; ++i) {
        const uint32_t v = get32(b, field.offset + 4 * i);
        const float f = bitsFloat(v);
        if (field.gamma ? !(f >= EditorStateData::kMinGamma && f <= EditorStateData::kMaxGamma) : v > 1)
            return false;
    }
    return true;
}

// The record `own` with each setting it holds as it was `loaded` taken from
// `current` (the file as it is now), where the file is a settings record
// and holds a value that setting can take.
QByteArray mergedRecord(const QByteArray& own, const QByteArray& loaded, const QByteArray& current)
{
    if (current.size() < 4 || get32(current, kOffMagic) != EditorStateData::kMagic)
        return own;
    QByteArray merged = own;
    for (const SettingField& field : kSettingFields) {
        const int size = 4 * field.words;
        const bool changed = own.mid(field.offset, size) != loaded.mid(field.offset, size);
        if (!changed && holdsValidSetting(current, field))
            merged.replace(field.offset, size, current.mid(field.offset, size));
    }
    return merged;
}

} // namespace

void EditorStateData::SetDefaults()
{
    m_nMagic = kMagic;
    m_nSize = kFileSize;
    m_bSaveBeforeCompile = 1;
    m_bRememberSaveChoice = 0;
    m_bOutputImageFile = 0;
    m_bOpenOutputFolder = 1;
    m_bCompileBeforeDownload = 1;
    m_fGammaRed = 1.0f;
    m_fGammaGreen = 1.0f;
    m_fGammaBlue = 1.0f;
    m_nLanguage = 1;
    m_bCompileOrphanBackgrounds = 1;
    m_nReserved1 = 0;
    m_nReserved2 = 0;
    std::memset(m_reserved, 0, sizeof m_reserved);
}

QByteArray EditorStateData::ToBytes() const
{
    QByteArray b(kFileSize, '\0');
    put32(b, kOffMagic, m_nMagic);
    put32(b, kOffSize, m_nSize);
    put32(b, kOffSaveBeforeCompile, static_cast<uint32_t>(m_bSaveBeforeCompile));
    put32(b, kOffRememberSaveChoice, static_cast<uint32_t>(m_bRememberSaveChoice));
    put32(b, kOffOutputImageFile, static_cast<uint32_t>(m_bOutputImageFile));
    put32(b, kOffOpenOutputFolder, static_cast<uint32_t>(m_bOpenOutputFolder));
    put32(b, kOffCompileBeforeDownload, static_cast<uint32_t>(m_bCompileBeforeDownload));
    put32(b, kOffGammaRed, floatBits(m_fGammaRed));
    put32(b, kOffGammaGreen, floatBits(m_fGammaGreen));
    put32(b, kOffGammaBlue, floatBits(m_fGammaBlue));
    put32(b, kOffLanguage, static_cast<uint32_t>(m_nLanguage));
    put32(b, kOffCompileOrphanBackgrounds, static_cast<uint32_t>(m_bCompileOrphanBackgrounds));
    put32(b, kOffReserved1, static_cast<uint32_t>(m_nReserved1));
    put32(b, kOffReserved2, static_cast<uint32_t>(m_nReserved2));
    std::memcpy(b.data() + kOffReserved, m_reserved, sizeof m_reserved);
    return b;
}

void EditorStateData::FromBytes(const QByteArray& bytes)
{
    // Bytes beyond the end of a short file keep the record's values.
    QByteArray b = ToBytes();
    const int n = static_cast<int>(std::min<qsizetype>(bytes.size(), kFileSize));
    std::memcpy(b.data(), bytes.constData(), static_cast<size_t>(n));
    m_nMagic = get32(b, kOffMagic);
    m_nSize = get32(b, kOffSize);
    m_bSaveBeforeCompile = static_cast<int32_t>(get32(b, kOffSaveBeforeCompile));
    m_bRememberSaveChoice = static_cast<int32_t>(get32(b, kOffRememberSaveChoice));
    m_bOutputImageFile = static_cast<int32_t>(get32(b, kOffOutputImageFile));
    m_bOpenOutputFolder = static_cast<int32_t>(get32(b, kOffOpenOutputFolder));
    m_bCompileBeforeDownload = static_cast<int32_t>(get32(b, kOffCompileBeforeDownload));
    m_fGammaRed = bitsFloat(get32(b, kOffGammaRed));
    m_fGammaGreen = bitsFloat(get32(b, kOffGammaGreen));
    m_fGammaBlue = bitsFloat(get32(b, kOffGammaBlue));
    m_nLanguage = static_cast<int32_t>(get32(b, kOffLanguage));
    m_bCompileOrphanBackgrounds = static_cast<int32_t>(get32(b, kOffCompileOrphanBackgrounds));
    m_nReserved1 = static_cast<int32_t>(get32(b, kOffReserved1));
    m_nReserved2 = static_cast<int32_t>(get32(b, kOffReserved2));
    std::memcpy(m_reserved, b.constData() + kOffReserved, sizeof m_reserved);
}

QStringList EditorStateData::Load(const QString& folder)
{
    const QStringList lines = read(folder);
    m_loadedBytes = ToBytes();
    return lines;
}

QStringList EditorStateData::read(const QString& folder)
{
    const QString path = folder + QLatin1String(kFileName);
    QFile f(path);
    // No file: the first start, with the defaults. One that is there but
    // cannot be read leaves the defaults too, and is named.
    if (!QFileInfo::exists(path))
        return {};
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return {GetProjectText(ProjectText::EditorSettingsUnreadable, path,
                               QFileInfo(path).isDir() ? UiTexts().Output(OutputText::ReasonItIsAFolder)
                                                       : FailureReasonText(fw::ReadFailureReason(path)))};
    const QByteArray bytes = f.read(kFileSize);
    FromBytes(bytes);
    // Another magic is no settings file of this program, unless the file
    // ends before its magic does.
    const bool ours = m_nMagic == kMagic || bytes.size() < 4;
    QStringList lines;
    if (m_nMagic == kMagic) {
        // Only ever written as 312; the settings are read all the same.
        if (bytes.size() >= kOffSize + 4 && m_nSize != static_cast<uint32_t>(kFileSize))
            lines << GetProjectText(ProjectText::EditorSettingsSizeWrong, path, QString::number(m_nSize));
        lines += ApplyRanges(path);
    } else {
        const uint32_t magic = m_nMagic;
        const int32_t language = m_nLanguage;
        // Every setting takes its default. The language the record gives
        // is kept where the rest of the record is as this program writes
        // it (a damaged mark alone): any other file, zeros left by a lost
        // write included, says nothing of the user's language.
        const bool reservedZero =
            std::all_of(std::begin(m_reserved), std::end(m_reserved), [](uint8_t b) { return b == 0; });
        const bool whole = bytes.size() == kFileSize && m_nSize == static_cast<uint32_t>(kFileSize) &&
                           m_nReserved1 == 0 && m_nReserved2 == 0 && reservedZero && (language == 0 || language == 1);
        SetDefaults();
        if (whole)
            m_nLanguage = language;
        // The text once the language itself is settled.
        if (bytes.size() >= 4)
            lines << GetProjectText(
                ProjectText::EditorSettingsNotOurs,
                {path, QStringLiteral("0x") + QString::number(magic, 16).toUpper().rightJustified(8, u'0'),
                 whole ? GetProjectText(ProjectText::EditorSettingsLanguageKept, QString::number(language))
                       : QString()});
    }
    // The text once the language itself is settled.
    if (ours && bytes.size() < kFileSize)
        lines.prepend(GetProjectText(ProjectText::EditorSettingsCutShort, {path, QString::number(bytes.size())}));
    return lines;
}

QStringList EditorStateData::ApplyRanges(const QString& path)
{
    const EditorStateData defaults;
    // What was set back: the field, its value, the default.
    QList<QStringList> corrected;
    const auto fieldText = [](const char* name, int offset) {
        return QStringLiteral("%1 (offset %2)").arg(QLatin1String(name)).arg(offset);
    };
    // Flags and the language are 0 or 1.
    const struct {
        const char* name;
        int offset;
        int32_t EditorStateData::*field;
    } choices[] = {
        {"m_bSaveBeforeCompile", kOffSaveBeforeCompile, &EditorStateData::m_bSaveBeforeCompile},
        {"m_bRememberSaveChoice", kOffRememberSaveChoice, &EditorStateData::m_bRememberSaveChoice},
        {"m_bOutputImageFile", kOffOutputImageFile, &EditorStateData::m_bOutputImageFile},
        {"m_bOpenOutputFolder", kOffOpenOutputFolder, &EditorStateData::m_bOpenOutputFolder},
        {"m_bCompileBeforeDownload", kOffCompileBeforeDownload, &EditorStateData::m_bCompileBeforeDownload},
        {"m_nLanguage", kOffLanguage, &EditorStateData::m_nLanguage},
        {"m_bCompileOrphanBackgrounds", kOffCompileOrphanBackgrounds, &EditorStateData::m_bCompileOrphanBackgrounds},
    };
    for (const auto& c : choices) {
        if (this->*c.field == 0 || this->*c.field == 1)
            continue;
        corrected.append({fieldText(c.name, c.offset), QString::number(this->*c.field),
                          QString::number(defaults.*c.field)});
        this->*c.field = defaults.*c.field;
    }
    // A gamma outside the settings' 0.5 to 1.5 (NaN included) would turn
    // a channel of every compiled picture to 0 or 255.
    const struct {
        const char* name;
        int offset;
        float EditorStateData::*field;
    } gammas[] = {
        {"m_fGammaRed", kOffGammaRed, &EditorStateData::m_fGammaRed},
        {"m_fGammaGreen", kOffGammaGreen, &EditorStateData::m_fGammaGreen},
        {"m_fGammaBlue", kOffGammaBlue, &EditorStateData::m_fGammaBlue},
    };
    for (const auto& g : gammas) {
        const float value = this->*g.field;
        if (value >= kMinGamma && value <= kMaxGamma)
            continue;
        corrected.append({fieldText(g.name, g.offset), QString::number(double(value)),
                          QString::number(double(defaults.*g.field))});
        this->*g.field = defaults.*g.field;
    }
    // The texts once the language itself is settled.
    QStringList lines;
    for (const QStringList& c : corrected)
        lines << GetProjectText(ProjectText::EditorSettingOutOfRange, QStringList{path} + c);
    return lines;
}

bool EditorStateData::Save(const QString& folder, QString* error)
{
    m_nMagic = kMagic;
    m_nSize = kFileSize;
    m_nReserved1 = 0;
    m_nReserved2 = 0;
    std::memset(m_reserved, 0, sizeof m_reserved);
    const QString path = folder + QLatin1String(kFileName);
    QByteArray record = ToBytes();
    // Another editor of this user may have written the file since it was
    // read: what this one did not change is left as that one wrote it.
    if (!m_loadedBytes.isEmpty()) {
        QFile f(path);
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            record = mergedRecord(record, m_loadedBytes, f.read(kFileSize));
    }
    // Replaced whole: an interrupted write leaves the previous file.
    if (!fw::WriteFileAtomic(path, record, error))
        return false;
    FromBytes(record);
    if (!m_loadedBytes.isEmpty())
        m_loadedBytes = record;
    return true;
}

namespace {
fw::ServiceSlot<EditorStateData> g_editorState;
}

EditorStateData& EditorState() { return g_editorState.Get(); }

void SetEditorState(EditorStateData* state) { g_editorState.Set(state); }
