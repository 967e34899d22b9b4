/*
 * Keeps the settings of a display module and moves them between memory and two stores: an archive
 * with a fixed field order, and the profile file Config.ini in the project's resource folder.
 * Serialize drives both. Reading or writing Config.ini also involves the project manager and the
 * shared font library, so a load changes state outside this object; SetProject has to come first,
 * or that part is skipped. Keyboard colours come from a separate text file on request. One packed
 * word holds two byte settings and two flags behind small accessors, and one of those flags feeds
 * the screen angle.
 */
#include "project/CProjectConfig.h"

#include "project/ConfigIniEntries.h"

#include "app/core/ElementLimits.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/archive/CArchive.h"
#include "fw/files/FolderListing.h"
#include "fw/text/StrToL.h"
#include "project/CIniConfigFile.h"
#include "project/CProjectManager.h"
#include "project/VpAddressForms.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

VQ_IMPLEMENT_SERIAL(CProjectConfig, 0)

namespace {

// Writer and reader both take the section names from here. Renaming one would leave the values in
// existing Config.ini files unread and put the defaults in their place.
const QString kSettings = QStringLiteral("PROJECT SETTING");
const QString kLan = QStringLiteral("projectLanSetCfg");
const QString kIconSizeSection = QStringLiteral("ICONSIZE_LIMIT");
const QString kIconConvertSection = QStringLiteral("ICON_CONVERTICO");

// Defaults of the network texts, in the file and without it.
const char* const kDefaultIp = "10.1.1.10";
const char* const kDefaultGateway = "10.1.1.1";
const char* const kDefaultMask = "255.255.255.0";
const char* const kDefaultTcpPort = "1234";
const char* const kDefaultTftpPort = "69";
const char* const kDefaultWriteFlash = "1";

// These two serve a missing key as well as a missing file, so the font library ends up with the
// same country and code page either way.
constexpr int kDefaultCountry = 17;
constexpr int kDefaultCodePage = 256;
constexpr int kNoSaverPage = 0xFFFF;

// The packed word's default: byte 0xAA for selector 1, 0x55 for selector 2.
constexpr uint32_t kDefaultPacked = 0xAA55;
// The reserved word and the packed word are stored from this stamp on.
constexpr unsigned kPackedSinceVersion = 300;

} // namespace

// Many members have no initialiser in the class, so this call is what gives them a defined value.
CProjectConfig::CProjectConfig() { SetDefaults(); }

void CProjectConfig::SetDefaults()
{
    m_strStartPage = QStringLiteral("PG0000.KXM");
    m_nBaudRate = 0;
    m_nBuzzerLevel = 10;
    m_nBacklightLevel = 63;
    m_nRtcMode = 1;
    m_nDimTime = 600;
    m_nDimLevel = 12;
    m_nImageSizeOption = 2;
    // Stamp 0 lies below 300, so a configuration stored in this state writes neither the reserved
    // word nor the packed word.
    m_nProjectVersion = 0;
    m_nReserved = 0;
    // The default leaves bits 16 to 31 zero, which means touch lock off and not upside-down.
    m_dwPackedSettings = kDefaultPacked;
    m_nSerialBaud = 115200;
    m_nSerialParity = 0;
    setConfigIniDefaults();
}

// The members "Config.ini" carries, as a project without that file has them.
void CProjectConfig::setConfigIniDefaults()
{
    m_nCmdPrompt = 0;
    m_nSlaveAddress = 1;
    m_nBackOptimization = 1;
    m_nSaverMode = 0;
    m_nSaverTime1 = 0;
    m_nSaverPage = kNoSaverPage;
    m_nCmdFormat = 0;
    m_nCmdTimeout = 0;
    m_strIpAddr = QString::fromLatin1(kDefaultIp);
    m_strGateway = QString::fromLatin1(kDefaultGateway);
    m_strMask = QString::fromLatin1(kDefaultMask);
    m_strTcpPort = QString::fromLatin1(kDefaultTcpPort);
    m_strTftpPort = QString::fromLatin1(kDefaultTftpPort);
    m_strWriteFlash = QString::fromLatin1(kDefaultWriteFlash);
}

// The values are streamed without names, so their order and width are the format: both branches
// must list the same fields in the same order. The members filled from Config.ini and those filled
// from the archive are disjoint, so neither half of a load overwrites the other.
void CProjectConfig::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The clock mode goes out as an explicit 32-bit integer, so its size in the archive does
        // not hang on the width of int. The stamp closes the fixed part because it decides whether
        // more follows.
        ar << m_nBaudRate << m_nBuzzerLevel << m_nBacklightLevel << static_cast<int32_t>(m_nRtcMode) << m_nDimTime
           << m_nDimLevel << m_strStartPage << m_nProjectVersion;
        if (m_nProjectVersion >= kPackedSinceVersion)
            ar << static_cast<int32_t>(m_nReserved) << m_dwPackedSettings;
        WriteConfigIni();
        return;
    }
    ReadConfigIni();
    int32_t rtcMode = 0;
    ar >> m_nBaudRate >> m_nBuzzerLevel >> m_nBacklightLevel >> rtcMode >> m_nDimTime >> m_nDimLevel >>
        m_strStartPage >> m_nProjectVersion;
    m_nRtcMode = rtcMode;
    // Gated on the stamp just read.
    if (m_nProjectVersion >= kPackedSinceVersion) {
        // With a stamp below 300 this block is passed over, and the reserved and packed words keep
        // the values they had before the load.
        int32_t reserved = 0;
        ar >> reserved >> m_dwPackedSettings;
        m_nReserved = reserved;
    }
}

// Uses the project without a check, so a caller tests m_pProject first, as WriteConfigIni and
// ReadConfigIni do.
QString CProjectConfig::ConfigIniPath() const
{
    return fw::ResolvePath(m_pProject->GetResourceDir(), QStringLiteral("Config.ini"));
}

bool CProjectConfig::WriteConfigIni()
{
    // Without a project there is nothing to write, which counts as success and not as a failed
    // save.
    if (!m_pProject)
        return true;
    return CIniConfigFile(ConfigIniPath()).WriteStrings(ConfigIniEntries(*this, *m_pProject)) != 0;
}

// Gathers the values from three owners: the configuration, the project manager and the font
// library. The keys must stay spelled as in ReadConfigIni. GUI_KEYBOARD and GUI_FONT are written
// with their current values, although a load sets both flags back to 0.
QList<CIniConfigFile::Entry> ConfigIniEntries(const CProjectConfig& c, const CProjectManager& p)
{
    // Numbers are stored as signed decimal text, so the saver page 0xFFFF appears in the file as
    // 65535.
    const auto number = [](const QString& section, const char* key, int value) {
        return CIniConfigFile::Entry{section, QString::fromLatin1(key), QString::number(value)};
    };
    return {
        number(kSettings, "BACKOPTIMIZATION", c.m_nBackOptimization),
        {kSettings, QStringLiteral("PROJECT_DeviceModel"), c.m_strDeviceModel},
        number(kSettings, "CMD_PROMPT", c.m_nCmdPrompt),
        number(kSettings, "SLAVE_ADR", c.m_nSlaveAddress),
        number(kSettings, "ADR_DIS_MODE", p.g_VpDisplayMode),
        number(kSettings, "GUI_KEYBOARD", p.m_nGuiKeyboard),
        number(kSettings, "GUI_FONT", p.m_nGuiFont),
        number(kSettings, "EN_WAVE", p.m_nEnableWave),
        number(kSettings, "COUNTRY", FontLibrary().GetCountry()),
        number(kSettings, "CODEPAGE", FontLibrary().GetCodePage()),
        number(kSettings, "SSMODE", c.m_nSaverMode),
        number(kSettings, "SSTIME1", c.m_nSaverTime1),
        number(kSettings, "SSPAGE", c.m_nSaverPage),
        number(kSettings, "CMD_FORMAT", c.m_nCmdFormat),
        number(kSettings, "CMD_TIMEOUT", c.m_nCmdTimeout),
        number(kIconSizeSection, "IconSizeLimit_Disable", p.m_nIconSizeLimitDisable),
        number(kIconConvertSection, "IconConvert_Enable", p.m_nIconConvertEnable),
    };
}

void CProjectConfig::ReadConfigIni()
{
    // Without a project the members keep what they hold; not even the defaults are applied.
    if (!m_pProject)
        return;
    CProjectManager& p = *m_pProject;
    const QString path = ConfigIniPath();
    // A folder that happens to bear the name counts as a missing file.
    if (QFileInfo(path).isFile()) {
        const CIniConfigFile ini(path);
        // GetInt returns an unsigned number; the cast brings it back to the signed type of the
        // members.
        auto readInt = [&ini](const QString& section, const char* key, int fallback) {
            return static_cast<int>(ini.GetInt(section, QString::fromLatin1(key), fallback));
        };
        auto readText = [&ini](const QString& section, const char* key, const char* fallback) {
            return ini.GetString(section, QString::fromLatin1(key), QString::fromLatin1(fallback));
        };
        m_strDeviceModel = readText(kSettings, "PROJECT_DeviceModel", "");
        m_nCmdPrompt = readInt(kSettings, "CMD_PROMPT", 0);
        m_nBackOptimization = readInt(kSettings, "BACKOPTIMIZATION", 1);
        m_nSlaveAddress = readInt(kSettings, "SLAVE_ADR", 1);
        p.g_VpDisplayMode = readInt(kSettings, "ADR_DIS_MODE", kVpDisplayHex);
        // Only the two modes mean anything; any other value shows hex forms.
        if (p.g_VpDisplayMode != kVpDisplayArea)
            p.g_VpDisplayMode = kVpDisplayHex;
        p.m_nGuiKeyboard = readInt(kSettings, "GUI_KEYBOARD", 0);
        p.m_nGuiFont = readInt(kSettings, "GUI_FONT", 0);
        p.m_nEnableWave = readInt(kSettings, "EN_WAVE", 1);
        // The font library owns the country and the code page.
        FontLibrary().SetCountry(readInt(kSettings, "COUNTRY", kDefaultCountry));
        FontLibrary().SetCodePage(readInt(kSettings, "CODEPAGE", kDefaultCodePage));
        m_nSaverMode = readInt(kSettings, "SSMODE", 0);
        m_nSaverTime1 = readInt(kSettings, "SSTIME1", 0);
        // A missing key reads 0 here, unlike a missing file.
        m_nSaverPage = readInt(kSettings, "SSPAGE", 0);
        m_nCmdFormat = readInt(kSettings, "CMD_FORMAT", 0);
        m_nCmdTimeout = readInt(kSettings, "CMD_TIMEOUT", 0);
        // The network texts are taken as they stand, with no check of their form here. FormatIpHex
        // parses the addresses later, when the module configuration is written.
        m_strIpAddr = readText(kLan, "IPADDR", kDefaultIp);
        m_strGateway = readText(kLan, "GWADDR", kDefaultGateway);
        m_strMask = readText(kLan, "Mask", kDefaultMask);
        m_strTcpPort = readText(kLan, "TCPPort", kDefaultTcpPort);
        m_strTftpPort = readText(kLan, "TFTPPort", kDefaultTftpPort);
        m_strWriteFlash = readText(kLan, "WriteFlash", kDefaultWriteFlash);
        p.m_nIconSizeLimitDisable = readInt(kIconSizeSection, "IconSizeLimit_Disable", 0);
        p.m_nIconConvertEnable = readInt(kIconConvertSection, "IconConvert_Enable", 0);
    } else {
        // Gives the same values as a new configuration, so the saver page becomes 0xFFFF here.
        setConfigIniDefaults();
        m_strDeviceModel.clear();
        p.g_VpDisplayMode = kVpDisplayHex;
        p.m_nEnableWave = 1;
        FontLibrary().SetCountry(kDefaultCountry);
        FontLibrary().SetCodePage(kDefaultCodePage);
    }
    // Whatever the file holds, a loaded project starts with both off.
    p.m_nGuiFont = 0;
    p.m_nGuiKeyboard = 0;
}

// Stores each colour in its member as soon as its line is read, so a repeated key ends with the
// last value. Reading goes on to the end of the file, past any later section line, because a line
// that matches no key is passed over.
int CProjectConfig::ReadKbColorIni()
{
    if (!m_pProject)
        return 0;
    QFile file(fw::ResolvePath(m_pProject->GetResourceDir(), QStringLiteral("kb_color.ini")));
    // ExistingOnly keeps the read-write mode from creating an empty file when there is none.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return 0;
    QTextStream in(&file);
    // The bytes as they are: a byte-order mark is no part of the section line.
    in.setEncoding(QStringConverter::Latin1);
    in.setAutoDetectUnicode(false);
    // The match is exact: another letter case or a trailing space makes the whole file count as
    // unusable.
    if (in.atEnd() || in.readLine() != QLatin1String("[KB_SKIN]"))
        return 0;
    // Each key and where its value starts: "UA=" and "BKG=" and "IWIN=".
    struct KeyColour {
        // Two letters and the terminator, since only the first two characters of a line are
        // compared.
        char key[3];
        int valueAt;
        uint32_t* colour;
    };
    const KeyColour keys[] = {
        {"UA", 3, &m_crKbUp[0]},   {"UB", 3, &m_crKbUp[1]},   {"UC", 3, &m_crKbUp[2]},
        {"UD", 3, &m_crKbUp[3]},   {"UE", 3, &m_crKbUp[4]},   {"UF", 3, &m_crKbUp[5]},
        {"UG", 3, &m_crKbUp[6]},   {"UT", 3, &m_crKbUp[7]},   {"DA", 3, &m_crKbDown[0]},
        {"DB", 3, &m_crKbDown[1]}, {"DC", 3, &m_crKbDown[2]}, {"DD", 3, &m_crKbDown[3]},
        {"DE", 3, &m_crKbDown[4]}, {"DF", 3, &m_crKbDown[5]}, {"DG", 3, &m_crKbDown[6]},
        {"DT", 3, &m_crKbDown[7]}, {"BK", 4, &m_crKbBackground}, {"IW", 5, &m_crKbInputWindow},
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Anything shorter than two letters and an equals sign cannot hold a value.
        if (line.size() < 3)
            continue;
        // "UA=FF8000" matches the first entry, its text from position 3 parses to 0xFF8000, and
        // the member receives 0x0080FF. The masks drop everything above 24 bits, so the top byte
        // of a colour read here is zero.
        for (const KeyColour& k : keys) {
            if (line.left(2) != QLatin1String(k.key))
                continue;
            // RRGGBB becomes 0x00BBGGRR.
            const uint32_t v = static_cast<uint32_t>(StrToL(line.mid(k.valueAt), 16));
            *k.colour = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
            break;
        }
    }
    // Success means the section line was right, even when no colour line followed it.
    return 1;
}

uint8_t CProjectConfig::GetPackedByte(int selector) const
{
    if (selector == 1)
        return static_cast<uint8_t>(m_dwPackedSettings >> 8);
    if (selector == 2)
        return static_cast<uint8_t>(m_dwPackedSettings);
    // Any other selector gets this fixed byte, whatever the word holds.
    return 0xAA;
}

// Rebuilds the word from the new byte and the other low byte: 0xAA55 with selector 1 and value
// 0x12 becomes 0x1255. Bits 16 to 31 come out zero, so the two flags are set after the bytes.
// Another selector changes nothing.
void CProjectConfig::SetPackedByte(int selector, uint8_t value)
{
    if (selector == 1)
        m_dwPackedSettings = (uint32_t(value) << 8) + (m_dwPackedSettings & 0xFF);
    else if (selector == 2)
        m_dwPackedSettings = value + (m_dwPackedSettings & 0xFF00);
}

// Any non-zero value in bits 16 to 23 counts as locked, not just the 1 that SetPackedFlag writes.
int CProjectConfig::GetPackedFlag() const { return (m_dwPackedSettings & 0x00FF0000) ? 1 : 0; }

// Switching on keeps the low 16 bits alone, so SetTopByte comes after this call. Switching off
// clears just bits 16 to 23.
void CProjectConfig::SetPackedFlag(bool on)
{
    if (on)
        m_dwPackedSettings = (m_dwPackedSettings & 0xFFFF) + 0x10000;
    else
        m_dwPackedSettings &= ~uint32_t(0x00FF0000);
}

int CProjectConfig::IsTopByteSet() const { return (m_dwPackedSettings & 0xFF000000) ? 1 : 0; }

// Bits 0 to 23 stay as they are in both cases, so the byte settings and the touch lock survive.
void CProjectConfig::SetTopByte(bool on)
{
    if (on)
        m_dwPackedSettings += 0x1000000;
    else
        m_dwPackedSettings &= 0x00FFFFFF;
}

// Any rotation other than 0 is treated as a quarter turn, and a missing project as rotation 0.
// With a non-zero rotation and the top byte set the result is 270.
uint16_t CProjectConfig::GetScreenAngle() const
{
    const int rotation = m_pProject ? m_pProject->m_nRotation : 0;
    const bool upsideDown = IsTopByteSet();
    if (rotation == 0)
        return upsideDown ? 180 : 0;
    return upsideDown ? 270 : 90;
}

// Translates element kinds into indexes of the limit table. Several touch kinds share the
// touch-key limit, and a new kind has no limit until it gets a case here.
uint16_t CProjectConfig::GetElementLimit(int kind)
{
    int index = -1;
    switch (kind) {
    case 100: // Touch Key
    case 128: case 129: case 130: case 131: case 132: case 133: case 134: // touch controls
    case 136: // Chinese-English Switch
        index = kLimitTouchKey; break;
    case 101: index = kLimitStringVar; break;
    case 102: index = kLimitStaticString; break;
    case 103: index = kLimitNumberVar; break;
    case 104: index = kLimitRtc; break;
    case 105: index = kLimitAnimation; break;
    case 106: index = kLimitStaticIcon; break;
    case 107: index = kLimitBitmap; break;
    case 109: index = kLimitGraph; break;
    case 118: index = kLimitDrawPad; break;
    case 120: index = kLimitProgressBar; break;
    case 121: index = kLimitIndexedIcon; break;
    case 122: index = kLimitDecimalIcon; break;
    case 123: index = kLimitVirtualKey; break;
    case 124: index = kLimitTimer; break;
    case 125: index = kLimitBitIcon; break;
    case 126: index = kLimitQrCode; break;
    case 127: index = kLimitTachometer; break;
    case 135: index = kLimitRtcTachometer; break;
    // Leaves before the lookup, so the starting index of -1 never reaches ElementLimit.
    default: return 0;
    }
    return ElementLimit(static_cast<ElementLimitIndex>(index));
}
