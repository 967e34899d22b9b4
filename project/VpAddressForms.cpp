#include "project/VpAddressForms.h"

#include "fw/text/StrToL.h"

namespace {

struct AreaForm {
    const char* hexPrefix; // first 4 characters of the hex form
    char areaDigit;
    uint32_t base;
    bool halved;
};

// Tested in this order, compared exactly.
constexpr AreaForm kAreaForms[] = {
    {"0x08", '4', 0x80000, true}, {"0x00", '0', 0x00000, true}, {"0x01", '0', 0x00000, true},
    {"0x02", '1', 0x20000, true}, {"0x03", '6', 0x30000, true}, {"0x06", '3', 0x60000, false},
    {"0x07", '3', 0x60000, false}, {"0x04", '2', 0x40000, true}, {"0x05", '2', 0x40000, true},
};

struct AreaBase {
    char areaDigit;
    VpKind kind;
    uint32_t base;
    bool halved;
};

constexpr AreaBase kAreaBases[] = {
    {'4', VpKind::Number16, 0x80000, true}, {'0', VpKind::String, 0x00000, true},
    {'1', VpKind::Number32, 0x20000, true}, {'3', VpKind::Graph, 0x60000, false},
    {'2', VpKind::Bitmap, 0x40000, true},   {'6', VpKind::Number64, 0x30000, true},
};

// Register numbers of the register form and the hex form they stand for.
QString registerAddress(long long number)
{
    switch (number) {
    case 0xF403: return QStringLiteral("0xFFFF21");
    case 0xF404: return QStringLiteral("0xFFFF22");
    case 0xF406: return QStringLiteral("0xFFFF20");
    case 0xF424: return QStringLiteral("0xFFFF40");
    default: break;
    }
    if (number >= 0xF410 && number <= 0xF417)
        return VpHexText(static_cast<uint32_t>(0xFFFF00 + number - 0xF410));
    return QString();
}

} // namespace

QString VpHexText(uint32_t address, bool lower)
{
    return lower ? QString::asprintf("0x%06x", address) : QString::asprintf("0x%06X", address);
}

uint32_t VpAreaNumberToAddress(VpKind kind, long long n)
{
    for (const AreaBase& a : kAreaBases)
        if (a.kind == kind)
            return static_cast<uint32_t>(a.base + static_cast<uint64_t>(n) * (a.halved ? 2 : 1));
    return 0;
}

QString VpAreaForm(QStringView prefix, uint32_t address)
{
    for (const AreaForm& f : kAreaForms) {
        if (prefix != QLatin1String(f.hexPrefix))
            continue;
        uint32_t number = address - f.base;
        if (f.halved)
            number >>= 1;
        return QString::asprintf("%c:0x%04X", f.areaDigit, number);
    }
    return QString();
}

QString VpAddressToDisplay(const QString& text)
{
    const QStringView head = QStringView(text).left(8);
    const auto address = static_cast<uint32_t>(StrToL(head, 16));
    const QString form = VpAreaForm(QStringView(text).left(4), address);
    if (form.isNull())
        return text;
    return form + text.mid(8);
}

QString VpDisplayToAddress(const QString& text)
{
    const QStringView prefix = QStringView(text).left(2);
    const long long number = StrToL(QStringView(text).mid(2, 6), 16);
    if (prefix.size() == 2 && prefix[1] == ':') {
        for (const AreaBase& a : kAreaBases)
            if (prefix[0] == QLatin1Char(a.areaDigit))
                return VpHexText(VpAreaNumberToAddress(a.kind, number)) + text.mid(8);
        if (prefix[0] == '#')
            return registerAddress(number) + text.mid(8);
    }
    if (prefix == QLatin1String("0x"))
        return text;
    return QStringLiteral("None");
}

bool IsSystemRegisterName(const QString& text)
{
    static const char* const kNames[] = {
        "0xFFFF00-Timer_Ctrl0", "0xFFFF01-Timer_Ctrl1", "0xFFFF02-Timer_Ctrl2",         "0xFFFF03-Timer_Ctrl3",
        "0xFFFF04-Timer_Ctrl4", "0xFFFF05-Timer_Ctrl5", "0xFFFF06-Timer_Ctrl6",         "0xFFFF07-Timer_Ctrl7",
        "0xFFFF20-Buzzer",      "0xFFFF21-Backlight",   "0xFFFF22-ScreenSaverBacklight", "0xFFFF40-Chinese_English",
    };
    for (const char* name : kNames)
        if (text == QLatin1String(name))
            return true;
    return false;
}
