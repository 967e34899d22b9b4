/*
 * Converts VP addresses between a hex form such as "0x080010" and an area form such as "4:0x0008",
 * and tells where an address lies. Both directions look up kAreas for an area's digit, base and
 * halving, while numbers after '#' go through registerAddress. An address takes the first eight
 * characters of a text, and the conversions carry what follows over unchanged. PlaceOfVp judges by
 * the separate table in VpAreaBounds, which has steps and in places tighter limits.
 */
#include "project/VpAddressForms.h"

#include "fw/text/StrToL.h"
#include "fw/text/TypedText.h"

#include <algorithm>

namespace {

// The area of each kind: its area-form digit, the fourth characters of the
// hex forms "0x0<first>" to "0x0<last>" that lie in it (it begins at the
// first address they name), and whether an area-form number counts two
// address units.
struct Area {
    VpKind kind;
    char areaDigit;
    char firstPrefix;
    char lastPrefix;
    bool halved;
};

// The prefix ranges do not overlap and the digits are distinct, so a lookup by either finds at
// most one area, whatever the order of the rows. Prefix '9' belongs to none.
constexpr Area kAreas[] = {
    {VpKind::String, '0', '0', '1', true},   {VpKind::Number32, '1', '2', '2', true},
    {VpKind::Number64, '6', '3', '3', true}, {VpKind::Bitmap, '2', '4', '5', true},
    {VpKind::Graph, '3', '6', '7', false},   {VpKind::Number16, '4', '8', '8', true},
};

uint32_t prefixAddress(char prefix) { return static_cast<uint32_t>(prefix - '0') << 16; }
uint32_t areaBase(const Area& a) { return prefixAddress(a.firstPrefix); }

const Area& areaOf(VpKind kind)
{
    for (const Area& a : kAreas)
        if (a.kind == kind)
            return a;
    // A kind without a row is treated as String, the first row.
    return kAreas[0];
}

// The area the first four characters of a hex form name, compared exactly.
const Area* areaOfPrefix(QStringView prefix)
{
    // The "x" must be lowercase here: "0X08" names no area.
    if (prefix.size() != 4 || !prefix.startsWith(QLatin1String("0x0")))
        return nullptr;
    for (const Area& a : kAreas)
        if (prefix[3] >= QLatin1Char(a.firstPrefix) && prefix[3] <= QLatin1Char(a.lastPrefix))
            return &a;
    return nullptr;
}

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
    // Eight consecutive numbers map onto consecutive addresses: 0xF412 gives 0xFFFF02.
    if (number >= 0xF410 && number <= 0xF417)
        return VpHexText(static_cast<uint32_t>(0xFFFF00 + number - 0xF410));
    return QString();
}

} // namespace

QString VpHexText(uint32_t address, bool lower)
{
    return lower ? QString::asprintf("0x%06x", address) : QString::asprintf("0x%06X", address);
}

// The number is not checked against the end of the area; a caller that needs that compares the
// result with VpKindAddresses, as areaNumberHex does. Number16 with 8 gives 0x080000 + 8 * 2 =
// 0x080010.
uint32_t VpAreaNumberToAddress(VpKind kind, long long n)
{
    const Area& a = areaOf(kind);
    return static_cast<uint32_t>(areaBase(a) + static_cast<uint64_t>(n) * (a.halved ? 2 : 1));
}

// Looks at the first four characters only, so the remaining digits are not validated. `kind` may
// be null and stays untouched when no area matches.
bool VpKindOfHexForm(QStringView text, VpKind* kind)
{
    const Area* a = areaOfPrefix(text.left(4));
    if (a && kind)
        *kind = a->kind;
    return a != nullptr;
}

// The whole range the prefixes cover, up to the last address of the last one: String gives
// 0x000000 to 0x01FFFF. VpAreaBounds gives the limits for actual VPs.
void VpKindAddresses(VpKind kind, uint32_t* first, uint32_t* last)
{
    const Area& a = areaOf(kind);
    *first = areaBase(a);
    *last = prefixAddress(a.lastPrefix) | 0xFFFF;
}

QString VpAreaForm(QStringView prefix, uint32_t address)
{
    const Area* a = areaOfPrefix(prefix);
    if (!a)
        return QString();
    // The inverse of VpAreaNumberToAddress: 0x080010 less the base 0x080000 is 0x10, halved to 8,
    // shown as "4:0x0008". Halving drops the lowest bit, so 0x080011 shows the same.
    uint32_t number = address - areaBase(*a);
    if (a->halved)
        number >>= 1;
    return QString::asprintf("%c:0x%04X", a->areaDigit, number);
}

QString VpAddressToDisplay(const QString& text)
{
    const QStringView head = QStringView(text).left(8);
    const auto address = static_cast<uint32_t>(StrToL(head, 16));
    const QString form = VpAreaForm(QStringView(text).left(4), address);
    // VpAreaForm returns a null string for a prefix of no area, so a register such as "0xFFFF21"
    // is shown in its hex form.
    if (form.isNull())
        return text;
    return form + text.mid(8);
}

QString VpDisplayToAddress(const QString& text)
{
    const QStringView prefix = QStringView(text).left(2);
    // The six characters after the colon form are the number with its "0x": "4:0x0008" yields 8.
    // It is used only once the colon is confirmed.
    const long long number = StrToL(QStringView(text).mid(2, 6), 16);
    if (prefix.size() == 2 && prefix[1] == ':') {
        for (const Area& a : kAreas)
            if (prefix[0] == QLatin1Char(a.areaDigit))
                return VpHexText(VpAreaNumberToAddress(a.kind, number)) + text.mid(8);
        if (prefix[0] == '#')
            return registerAddress(number) + text.mid(8);
    }
    if (prefix == QLatin1String("0x"))
        return text;
    return QStringLiteral("None");
}

namespace {

bool allHexDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

bool startsWithHexPrefix(QStringView text) { return text.startsWith(u"0x") || text.startsWith(u"0X"); }

// The hex form of area number `number` in the area of digit `digit`; a
// null text for a digit of no area and for a number past the end of its
// area ("1:0x8000" would be the first VP of the next area).
QString areaNumberHex(QChar digit, long long number)
{
    for (const Area& a : kAreas) {
        if (digit != QLatin1Char(a.areaDigit))
            continue;
        const uint32_t address = VpAreaNumberToAddress(a.kind, number);
        uint32_t first = 0, last = 0;
        VpKindAddresses(a.kind, &first, &last);
        // Number32 ends at 0x02FFFF, so 0x7FFF (0x02FFFE) is the last number accepted.
        return address <= last ? VpHexText(address) : QString();
    }
    return QString();
}

} // namespace

bool IsVpAreaFormText(QStringView text)
{
    const QStringView head = text.left(8);
    return head.size() == 8 && head[1] == u':' && startsWithHexPrefix(head.mid(2)) && allHexDigits(head.mid(4));
}

bool VpHexFormOfTypedText(const QString& typed, QString* hex)
{
    const QString text = typed.trimmed();
    if (text.size() < 8)
        return false;
    // An input method's full-width forms ("０ｘ０８００１０", "４：０ｘ０００８")
    // are the address they show; the suffix is kept as typed.
    const QString ascii = fw::AsciiForms(text.left(8));
    const QStringView head(ascii);
    const QString rest = text.mid(8);
    // The address must end after eight characters: "0x0800101" is refused, "0x080010-Name" passes.
    if (!rest.isEmpty() && rest.front().isLetterOrNumber())
        return false;
    QString address;
    // Six hex digits suffice here, whether or not they lie in an area. The prefix is rewritten in
    // lowercase, since areaOfPrefix compares it exactly; the digits keep their case.
    if (startsWithHexPrefix(head) && allHexDigits(head.mid(2))) {
        address = QLatin1String("0x") + head.mid(2).toString();
    } else if (IsVpAreaFormText(head)) {
        const long long number = StrToL(head.mid(4), 16);
        address = head[0] == u'#' ? registerAddress(number) : areaNumberHex(head[0], number);
    }
    // Empty for text of neither form, an unknown register number, an unknown area digit or a
    // number past its area. `hex` is then left untouched.
    if (address.isEmpty())
        return false;
    if (hex)
        *hex = address + rest;
    return true;
}

// The whole text must match, name and letter case included; the address alone is not enough.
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

// `last` is the start of the last VP, not its final address: a String VP at 0x01FF80 with step 128
// runs to 0x01FFFF. The outputs stay unset for a kind not in the table.
void VpAreaBounds(VpKind kind, uint32_t* first, uint32_t* last, uint32_t* step)
{
    struct Bounds {
        VpKind kind;
        uint32_t first, last, step;
    };
    // A bitmap or graph block ends at 0x05DFFE or 0x06EFFF at the most.
    static constexpr Bounds kBounds[] = {
        {VpKind::String, 0x000080, 0x01FF80, 128}, {VpKind::Number32, 0x020000, 0x02FFBC, 4},
        {VpKind::Number64, 0x030000, 0x03FFF8, 8}, {VpKind::Bitmap, 0x040000, 0x05DFFD, 1},
        {VpKind::Graph, 0x060000, 0x06EFFE, 1},    {VpKind::Number16, 0x080000, 0x08FFFE, 2},
    };
    for (const Bounds& b : kBounds)
        if (b.kind == kind) {
            *first = b.first;
            *last = b.last;
            *step = b.step;
            return;
        }
}

VpPlace PlaceOfVp(QStringView text, VpKind* kind)
{
    if (text.isEmpty() || text == QLatin1String("None") || text == QString::fromUtf8("无"))
        return VpPlace::NoVp;
    const QStringView head = text.left(8);
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (head.size() != 8 || (head.left(2) != QLatin1String("0x") && head.left(2) != QLatin1String("0X")) ||
        !std::all_of(head.begin() + 2, head.end(), isHex))
        return VpPlace::NoHexForm;
    const auto address = static_cast<uint32_t>(StrToL(head, 16));
    constexpr uint32_t kBuffer = 0x000000, kFirstTimer = 0x02FFE0, kLastTimer = 0x02FFFC, kRegisters = 0xFFFF00;
    // Registers, the address 0 and the timers are handled before the loop because they lie outside
    // the bounds of VpAreaBounds, and would otherwise end as NoArea. For registers `kind` is not
    // written.
    if (address >= kRegisters)
        return VpPlace::InArea;
    if (address == kBuffer) {
        if (kind)
            *kind = VpKind::String;
        return VpPlace::InArea;
    }
    if (address >= kFirstTimer && address <= kLastTimer) {
        if (kind)
            *kind = VpKind::Number32;
        return address % 4 == 0 ? VpPlace::InArea : VpPlace::OffStep;
    }
    for (VpKind k : {VpKind::String, VpKind::Number32, VpKind::Number64, VpKind::Bitmap, VpKind::Graph,
                     VpKind::Number16}) {
        uint32_t first = 0, last = 0, step = 1;
        VpAreaBounds(k, &first, &last, &step);
        // The area runs on to the end of its last VP.
        if (address < first || address > last + step - 1)
            continue;
        // Written for a misaligned address too, so a caller getting OffStep still learns the area.
        if (kind)
            *kind = k;
        // Steps count from the start of the area: 0x000100 is 128 past 0x000080 and fits, while
        // 0x000090 is 16 past it and is OffStep.
        return (address - first) % step == 0 ? VpPlace::InArea : VpPlace::OffStep;
    }
    return VpPlace::NoArea;
}
