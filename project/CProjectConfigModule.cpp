// The module configuration file "Config.KXM".
#include "project/CProjectConfig.h"

#include "fonts/maker/CFontLibrary.h"
#include "project/CDeviceModelTable.h"
#include "project/CProjectManager.h"
#include "project/CXmlDocHelper.h"

#include <vector>

namespace {

// Upper bound for the backlight, buzzer and dimmed levels alike.
constexpr unsigned kMaxLevel = 63;

// The wide parameter takes signed and unsigned 32-bit values without changing them.
QString number(long long value) { return QString::number(value); }

// The module's baud-rate code; any rate it does not know runs at 115200.
QString baudCode(unsigned rate)
{
    // Rate 0 has a code of its own and must not fall into the default, which also covers 115200.
    switch (rate) {
    case 0: return QStringLiteral("0");
    case 4800: return QStringLiteral("1");
    case 9600: return QStringLiteral("2");
    case 19200: return QStringLiteral("3");
    case 38400: return QStringLiteral("4");
    case 57600: return QStringLiteral("5");
    default: return QStringLiteral("6");
    }
}

// The module's clock-calibration switch for the project's clock mode.
QString rtcCode(int mode)
{
    // The codes do not follow the mode numbers: mode 0 gives 1, mode 1 gives 0 through the
    // default, and mode 2 stays 2.
    switch (mode) {
    case 0: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    default: return QStringLiteral("0");
    }
}

// The leading decimal digits of a text as an unsigned 32-bit number (the
// largest one when they go beyond it), 0 when there are none.
uint32_t leadingNumber(const QString& text)
{
    // 64 bits leave room for one more digit on a value already at the 32-bit limit, so the
    // multiplication cannot wrap before the cut.
    uint64_t value = 0;
    for (const QChar c : text) {
        // Stops at the first other character: "12ab" gives 12, while a leading space or minus sign
        // gives 0.
        if (c < u'0' || c > u'9')
            break;
        value = std::min<uint64_t>(value * 10 + (c.unicode() - u'0'), 0xFFFFFFFFu);
    }
    return static_cast<uint32_t>(value);
}

} // namespace

QString CProjectConfig::FormatIpHex(const QString& dotted)
{
    // Octets 10, 1, 1 and 5 are split in that order and written from the last back, giving
    // "0501010A".
    QString rest = dotted;
    QString parts[4];
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        // Without a dot the part stays empty and the rest is kept whole, so a short text puts its
        // last number in the last part: "10.1" gives "0100000A".
        parts[i] = dot < 0 ? QString() : rest.left(dot);
        rest = rest.mid(dot + 1);
    }
    // Takes all that follows the third dot; leadingNumber then ignores a fifth group.
    parts[3] = rest;
    QString hex;
    // Two digits is a minimum width: a number above 255 is not cut and makes the text longer than
    // eight digits.
    for (int i = 3; i >= 0; --i)
        hex += QStringLiteral("%1").arg(leadingNumber(parts[i]), 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

QString CProjectConfig::GetStartPageFileName() const
{
    if (m_strStartPage.size() < 6 || !m_pProject)
        return QStringLiteral("PG0000.KXM");
    QString name = QStringLiteral("PG0000");
    // Page file names are compared without the extension, hence the first six characters only.
    const QString key = m_strStartPage.left(6);
    bool first = true;
    for (const CUnit* page : m_pProject->GetPageList()) {
        // The first page is the fallback when no page matches; with an empty list the name set
        // above remains.
        if (first) {
            name = page->GetFileName();
            first = false;
        }
        if (page->GetFileName() == key) {
            name = page->GetFileName();
            break;
        }
    }
    return name + QStringLiteral(".KXM");
}

int CProjectConfig::WriteModuleConfig()
{
    if (!m_pProject)
        return 0;
    CProjectManager& project = *m_pProject;
    // Refreshes the colour members from the file. When that fails the KBC element is left out,
    // even if the members still hold earlier colours.
    const bool coloursRead = ReadKbColorIni() != 0;

    CXmlDocHelper doc;
    if (!doc.Create())
        return 0;
    const QDomElement root = doc.CreateElement(QStringLiteral("Config"));
    doc.m_pRoot = root;
    using Attributes = std::vector<std::pair<const char*, QString>>;
    // A QDomElement is a handle to a shared node, so passing the parent by value still extends the
    // real one. The new element is returned so that others can be nested in it.
    const auto add = [&doc](QDomElement parent, const char* name, Attributes attributes) {
        QDomElement element = doc.CreateElement(QString::fromLatin1(name));
        for (const auto& [key, value] : attributes)
            doc.SetAttribute(element, QString::fromLatin1(key), value);
        doc.AppendChild(parent, element);
        return element;
    };
    // Colours are written as decimal numbers: 0x0080FF becomes "33023".
    const auto colour = [](uint32_t c) { return number(static_cast<int32_t>(c)); };
    // Index 7 is T, matching the order in which ReadKbColorIni fills the arrays.
    const auto keyColours = [&colour](const uint32_t (&keys)[8]) {
        return Attributes{{"A", colour(keys[0])}, {"B", colour(keys[1])}, {"C", colour(keys[2])},
                          {"D", colour(keys[3])}, {"E", colour(keys[4])}, {"F", colour(keys[5])},
                          {"G", colour(keys[6])}, {"T", colour(keys[7])}};
    };

    add(root, "Screen",
        {{"w", number(project.m_nScreenWidth)},
         {"h", number(project.m_nScreenHeight)},
         {"angle", number(GetScreenAngle())}});
    add(root, "START", {{"Pg", GetStartPageFileName()}});
    // The levels are unsigned, so a negative number stored in one appears as a huge value and also
    // ends at 63.
    m_nBacklightLevel = std::min(m_nBacklightLevel, kMaxLevel);
    add(root, "BKL", {{"Lv", number(int32_t(m_nBacklightLevel))}});
    m_nBuzzerLevel = std::min(m_nBuzzerLevel, kMaxLevel);
    add(root, "BUZ", {{"Ln", number(int32_t(m_nBuzzerLevel))}});
    m_nDimLevel = std::min(m_nDimLevel, kMaxLevel);
    // Tm and Lv come from the project file, the other three from Config.ini. PageID is 65535 when
    // no saver page is set.
    add(root, "DIM",
        {{"Tm", number(int32_t(m_nDimTime))},
         {"Lv", number(int32_t(m_nDimLevel))},
         {"Mode", number(m_nSaverMode)},
         {"Tm1", number(m_nSaverTime1)},
         {"PageID", number(m_nSaverPage)}});
    add(root, "TPI", {{"RtpDly", QStringLiteral("0")}, {"RtpSpd", QStringLiteral("0")}});
    add(root, "RTC", {{"DisCal", rtcCode(m_nRtcMode)}});
    add(root, "BUAD", {{"bps", baudCode(m_nBaudRate)}});
    add(root, "TPKLOCK", {{"Value", number(GetPackedFlag())}});
    add(root, "CMD_PROMPT", {{"Value", number(m_nCmdPrompt)}});
    add(root, "Device", {{"ID", number(m_nSlaveAddress)}});
    if (coloursRead) {
        const QDomElement kbc =
            add(root, "KBC", {{"BKG", colour(m_crKbBackground)}, {"IWIN", colour(m_crKbInputWindow)}});
        add(kbc, "UP", keyColours(m_crKbUp));
        add(kbc, "DN", keyColours(m_crKbDown));
    }
    // The module gets table indexes for country and code page, whereas Config.ini holds the values
    // themselves.
    add(root, "Country", {{"Value", number(FontLibrary().GetCountryTableIndex())}});
    add(root, "Codepage", {{"Value", number(FontLibrary().GetCodePageTableIndex())}});
    add(root, "CMD_FORMAT", {{"Value", number(m_nCmdFormat)}});
    add(root, "CMD_TIMEOUT", {{"Value", number(m_nCmdTimeout)}});
    // Written only when the model table reports a network for this model and rotation. The three
    // addresses are converted to hexadecimal; the ports and WriteFlash go out as the texts they
    // are.
    if (DeviceModels().GetModelNetwork(m_strDeviceModel, project.m_nRotation) != 0)
        add(root, "NetConfig",
            {{"IPADDR", FormatIpHex(m_strIpAddr)},
             {"GWADDR", FormatIpHex(m_strGateway)},
             {"Mask", FormatIpHex(m_strMask)},
             {"TCPPort", m_strTcpPort},
             {"TFTPPort", m_strTftpPort},
             {"WriteFlash", m_strWriteFlash}});

    // Checked last, so even when nothing is saved the levels have been limited and the colours
    // reread.
    const QString output = project.GetModuleOutputDir();
    if (output.isEmpty())
        return 0;
    // Nothing is put between folder and file name, so the folder text has to end with a separator.
    return doc.Save(output + QStringLiteral("Config.KXM"));
}
