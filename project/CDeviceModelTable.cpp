/*
 * Expands a compiled-in list of models into table rows and answers capability questions by
 * searching them. BuildDeviceModelTable turns a model into two rows, one per rotation, and the
 * column getters reach those rows through column() and FindRow. A second source of answers is a
 * set of fixed name lists, kept apart from the rows; ModelSupports joins the two. DeviceModels()
 * hands out either an installed table or one built here on first use, so callers need not build
 * anything themselves.
 */
#include "project/CDeviceModelTable.h"

#include <atomic>

namespace {

// The capability columns of a row, in table order.
struct Caps {
    // The constants below fill these fields by position and they are all int, so two swapped
    // values still compile. A new column belongs at the same place here and in every constant, and
    // has to be passed on by the lambda in BuildDeviceModelTable.
    int sysFont, guiKeyboard, network, userBin, diskSizeMB, autoWidth, dbcsWidth, newControl, cmdFormat, libIcon,
        png, ttf;
};

// The combinations of capabilities that the module firmwares offer.
//                          SF GK NW UB  MB   AW DW NC CF LI PN TT
constexpr Caps kSysFont{    1, 1, 0, 0, 250, 0, 0, 0, 0, 0, 0, 0};
constexpr Caps kTtf{        0, 0, 0, 1, 242, 1, 1, 1, 1, 1, 1, 1};
constexpr Caps kBasic{      0, 0, 0, 0, 250, 0, 0, 0, 0, 0, 0, 0};
constexpr Caps kLuaSysFont{ 1, 1, 0, 1, 250, 1, 1, 0, 1, 1, 1, 0};
// Differs from kTtf in the last column alone, which lets LM480x272-12 lose just its TrueType
// rendering when rotated.
constexpr Caps kNewCtrl{    0, 0, 0, 1, 242, 1, 1, 1, 1, 1, 1, 0};
constexpr Caps kCompact{    0, 0, 0, 1, 242, 0, 0, 1, 1, 0, 0, 0};
constexpr Caps kNetSysFont{ 1, 1, 1, 1, 250, 1, 1, 0, 1, 1, 1, 0};
// kTtf with the network column set, as kNetSysFont is kLuaSysFont with it set.
constexpr Caps kNetTtf{     0, 0, 1, 1, 242, 1, 1, 1, 1, 1, 1, 1};
constexpr Caps kMini{       0, 0, 0, 0, 14,  0, 0, 0, 0, 0, 0, 0};
constexpr Caps kPortrait{   0, 0, 0, 1, 250, 1, 1, 0, 0, 0, 0, 0};
constexpr Caps kMiniCtrl{   0, 0, 0, 1, 14,  0, 0, 1, 1, 0, 0, 0};
constexpr Caps kPlainCtrl{  0, 0, 0, 0, 242, 0, 0, 1, 1, 0, 0, 0};
constexpr Caps kLua{        0, 0, 0, 1, 250, 0, 0, 0, 0, 0, 0, 0};
constexpr Caps kCmdFormat{  0, 0, 0, 0, 250, 0, 0, 0, 1, 0, 0, 0};
constexpr Caps kLuaWidth{   1, 1, 0, 1, 250, 1, 1, 0, 0, 0, 0, 0};
constexpr Caps kLuaIcons{   0, 0, 0, 1, 250, 1, 1, 0, 1, 1, 1, 0};
constexpr Caps kMiniNew{    0, 0, 0, 1, 14,  1, 1, 1, 1, 1, 1, 0};
constexpr Caps kWidth{      1, 1, 0, 0, 250, 1, 1, 0, 0, 0, 0, 0};

// One model: its name, its native (rotation 0) size and the capabilities
// of its rotation-0 and rotation-90 rows.
struct Model {
    const char* name;
    int width, height;
    // Two sets, because a module may offer less when turned: LM640x480-01 answers 1 for system
    // fonts at rotation 0 and 0 at rotation 90.
    Caps rot0, rot90;
};

// Models in table order. Names are "LM", the native width and height and a
// running number per size. The rotation-90 row follows each rotation-0 row
// with width and height swapped.
constexpr Model kModels[] = {
    {"LM800x480-01", 800, 480, kSysFont, kSysFont},
    {"LM800x480-02", 800, 480, kSysFont, kSysFont},
    {"LM800x480-03", 800, 480, kSysFont, kSysFont},
    {"LM800x480-04", 800, 480, kSysFont, kSysFont},
    {"LM800x480-05", 800, 480, kSysFont, kSysFont},
    {"LM800x480-06", 800, 480, kSysFont, kSysFont},
    {"LM800x480-07", 800, 480, kWidth, kWidth},
    {"LM800x480-08", 800, 480, kLuaWidth, kLuaWidth},
    {"LM800x480-09", 800, 480, kLuaSysFont, kLuaSysFont},
    {"LM800x480-10", 800, 480, kNetSysFont, kNetSysFont},
    {"LM800x480-11", 800, 480, kCompact, kCompact},
    {"LM800x480-12", 800, 480, kTtf, kTtf},
    {"LM800x480-13", 800, 480, kTtf, kTtf},
    {"LM800x480-14", 800, 480, kTtf, kTtf},
    {"LM800x480-15", 800, 480, kTtf, kTtf},
    {"LM800x480-16", 800, 480, kTtf, kTtf},

    {"LM480x272-01", 480, 272, kSysFont, kSysFont},
    {"LM480x272-02", 480, 272, kSysFont, kSysFont},
    {"LM480x272-03", 480, 272, kBasic, kBasic},
    {"LM480x272-04", 480, 272, kBasic, kBasic},
    {"LM480x272-05", 480, 272, kBasic, kBasic},
    {"LM480x272-06", 480, 272, kBasic, kBasic},
    {"LM480x272-07", 480, 272, kLua, kLua},
    {"LM480x272-08", 480, 272, kCmdFormat, kCmdFormat},
    {"LM480x272-09", 480, 272, kNewCtrl, kNewCtrl},
    {"LM480x272-10", 480, 272, kNewCtrl, kNewCtrl},
    {"LM480x272-11", 480, 272, kNewCtrl, kNewCtrl},
    // Renders TrueType fonts only in its native orientation.
    {"LM480x272-12", 480, 272, kTtf, kNewCtrl},

    {"LM1024x600-01", 1024, 600, kLuaSysFont, kLuaSysFont},
    {"LM1024x600-02", 1024, 600, kTtf, kTtf},
    {"LM1024x600-03", 1024, 600, kTtf, kTtf},
    {"LM1024x600-04", 1024, 600, kNetTtf, kNetTtf},
    {"LM1024x600-05", 1024, 600, kNetTtf, kNetTtf},

    {"LM320x240-01", 320, 240, kBasic, kBasic},
    {"LM320x240-02", 320, 240, kMini, kMini},
    {"LM320x240-03", 320, 240, kPlainCtrl, kPlainCtrl},
    {"LM320x240-04", 320, 240, kMiniCtrl, kMiniCtrl},
    {"LM320x240-05", 320, 240, kLuaIcons, kLuaIcons},

    {"LM800x600-01", 800, 600, kSysFont, kSysFont},
    {"LM800x600-02", 800, 600, kSysFont, kSysFont},
    {"LM800x600-03", 800, 600, kSysFont, kSysFont},
    {"LM800x600-04", 800, 600, kSysFont, kSysFont},
    {"LM800x600-05", 800, 600, kLuaSysFont, kLuaSysFont},

    {"LM1024x768-01", 1024, 768, kNetSysFont, kNetSysFont},
    {"LM1024x768-02", 1024, 768, kCompact, kCompact},
    {"LM1024x768-03", 1024, 768, kTtf, kTtf},

    {"LM320x160-01", 320, 160, kMiniNew, kMiniNew},
    // Natively portrait.
    {"LM320x480-01", 320, 480, kPortrait, kPortrait},
    {"LM376x960-01", 376, 960, kTtf, kTtf},
    // Square: both rows have the same size.
    {"LM480x480-01", 480, 480, kCompact, kCompact},
    // System fonts and keyboards only in its native orientation.
    {"LM640x480-01", 640, 480, kSysFont, kBasic},
    {"LM1366x480-01", 1366, 480, kLuaSysFont, kLuaSysFont},
};

// Rows of the generic model name for screens of no listed model.
struct OtherRow {
    // The size as it is at this rotation; unlike a Model's, it is not swapped when the row is
    // added.
    int width, height, rotation;
};
// These are not pairs: 768x1024 at 90 has no 1024x768 row at 0. Two rows share the name and
// rotation 90, so FindRow returns the 600x1024 one for both; column queries are unaffected, since
// the rows get the same capabilities.
constexpr OtherRow kOtherRows[] = {{1024, 600, 0}, {600, 1024, 90}, {768, 1024, 90}};
constexpr char kOtherName[] = "Other";

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

} // namespace

// Nothing is checked for duplicates. A second row with the same name and rotation is hidden from
// FindRow by the first, yet ModelNamesForScreen still lists it.
void CDeviceModelTable::AddDeviceModel(int width, int height, int rotation, const QString& name, int sysFont,
                                       int guiKeyboard, int network, int userBin, int diskSizeMB, int autoWidth,
                                       int dbcsWidth, int newControl, int cmdFormat, int libIcon, int png, int ttf)
{
    my_DevModel row;
    row.m_nWidth = width;
    row.m_nHeight = height;
    row.m_nRotation = rotation;
    row.m_strModelName = name;
    row.m_bSysFont = sysFont;
    row.m_bGuiKeyboard = guiKeyboard;
    row.m_bNetwork = network;
    row.m_bUserBin = userBin;
    row.m_nDiskSizeMB = diskSizeMB;
    row.m_bAutoWidth = autoWidth;
    row.m_bDbcsWidth = dbcsWidth;
    row.m_bNewControl = newControl;
    row.m_bCmdFormat = cmdFormat;
    row.m_bLibIcon = libIcon;
    row.m_bPng = png;
    row.m_bTtf = ttf;
    // Appending may move the rows in memory, so a pointer obtained from FindRow must not be kept
    // across this call.
    m_rows.append(row);
}

// Clearing first makes a repeated call give the same rows instead of doubling them. The order of
// the rows matters: it decides which match FindRow returns and how the model choices are sorted.
void CDeviceModelTable::BuildDeviceModelTable()
{
    m_rows.clear();
    // Unpacks a Caps into the column arguments. They are plain ints in a long row, so their order
    // here must match AddDeviceModel's parameters exactly.
    auto add = [this](int w, int h, int rotation, const QString& name, const Caps& c) {
        AddDeviceModel(w, h, rotation, name, c.sysFont, c.guiKeyboard, c.network, c.userBin, c.diskSizeMB,
                       c.autoWidth, c.dbcsWidth, c.newControl, c.cmdFormat, c.libIcon, c.png, c.ttf);
    };
    for (const Model& m : kModels) {
        const QString name = QString::fromLatin1(m.name);
        add(m.width, m.height, 0, name, m.rot0);
        // LM800x480-01 gives 800x480 at 0 and 480x800 at 90. Rotation 90 does not mean portrait:
        // LM320x480-01 becomes 480x320 here.
        add(m.height, m.width, 90, name, m.rot90);
    }
    for (const OtherRow& r : kOtherRows)
        add(r.width, r.height, r.rotation, QString::fromLatin1(kOtherName), kSysFont);
}

// A linear scan. The pointer refers into m_rows and holds only until the table is rebuilt,
// extended or destroyed.
const my_DevModel* CDeviceModelTable::FindRow(const QString& name, int rotation) const
{
    for (const my_DevModel& row : m_rows)
        if (row.m_strModelName == name && row.m_nRotation == rotation)
            return &row;
    return nullptr;
}

// Column is a pointer to one of the row's int32_t members, so one lookup serves all getters. The
// fallback replaces a missing row only; a stored 0 is returned as 0.
template <class Column>
int CDeviceModelTable::column(const QString& name, int rotation, Column field, int fallback) const
{
    const my_DevModel* row = FindRow(name, rotation);
    return row ? row->*field : fallback;
}

// LM320x240-02 answers 14; a name without a row answers the same 250 as a module with the large
// disk, so the result can't tell whether the model is known.
int CDeviceModelTable::GetModelDiskSizeMB(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_nDiskSizeMB, kUnknownDiskSizeMB);
}
int CDeviceModelTable::GetModelAutoWidth(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bAutoWidth, 0);
}
int CDeviceModelTable::GetModelDbcsWidth(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bDbcsWidth, 0);
}
int CDeviceModelTable::GetModelSysFont(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bSysFont, 0);
}
int CDeviceModelTable::GetModelGuiKeyboard(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bGuiKeyboard, 0);
}
int CDeviceModelTable::GetModelNetwork(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bNetwork, 0);
}
int CDeviceModelTable::GetModelUserBin(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bUserBin, 0);
}
// Reads the same column as GetModelAutoWidth, with the same fallback; the two must stay in step.
int CDeviceModelTable::GetModelAutoWidthByName(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bAutoWidth, 0);
}
int CDeviceModelTable::GetModelLibIcon(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bLibIcon, 0);
}
int CDeviceModelTable::GetModelPng(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bPng, 0);
}
int CDeviceModelTable::GetModelTtf(const QString& name, int rotation) const
{
    return column(name, rotation, &my_DevModel::m_bTtf, 0);
}

// Built on the first call and shared afterwards, like the lists below. Names are written out here
// and not derived from kModels, so a model added there joins no list by itself.
const QStringList& CDeviceModelTable::BitNModels()
{
    static const QStringList list = names({"LM800x480-12", "LM1024x600-02", "LM1024x768-03"});
    return list;
}

// The BitNModels names plus the two kNetTtf models. The shared names are repeated, so a change to
// one list does not reach the other.
const QStringList& CDeviceModelTable::G16InterModels()
{
    static const QStringList list =
        names({"LM800x480-12", "LM1024x600-02", "LM1024x768-03", "LM1024x600-04", "LM1024x600-05"});
    return list;
}

// Not the same as the network column: LM1024x600-05 has that column set but is not listed here.
const QStringList& CDeviceModelTable::ModbusSlaveModels()
{
    static const QStringList list = names({"LM800x480-10", "LM1024x768-01", "LM1024x600-04"});
    return list;
}

// The models listed have kTtf, but the TrueType column can't stand in for the list: LM1024x768-03
// has it too and is left out.
const QStringList& CDeviceModelTable::ExtendedAttrModels()
{
    static const QStringList list = names({"LM800x480-12", "LM800x480-13", "LM800x480-14", "LM800x480-15",
                                           "LM800x480-16", "LM1024x600-02", "LM1024x600-03"});
    return list;
}

// Must keep at least one entry, because IsSingleListedModel calls first() on it.
const QStringList& CDeviceModelTable::SingleListedModels()
{
    static const QStringList list = names({"LM480x272-12"});
    return list;
}

bool CDeviceModelTable::IsBitNModel(const QString& name) { return BitNModels().contains(name); }
bool CDeviceModelTable::IsG16InterModel(const QString& name) { return G16InterModels().contains(name); }
bool CDeviceModelTable::IsModbusSlaveModel(const QString& name) { return ModbusSlaveModels().contains(name); }
bool CDeviceModelTable::IsExtendedAttrModelName(const QString& name) { return ExtendedAttrModels().contains(name); }
// Compares with the first entry only, so a second name in the list would not be recognised here.
bool CDeviceModelTable::IsSingleListedModel(const QString& name) { return name == SingleListedModels().first(); }
bool CDeviceModelTable::IsExtendedAckModel(const QString& name)
{
    // The prefix is exactly 11 characters long, dash included; the two must change together. A
    // shorter name is compared whole and does not match.
    return name.left(11) == QLatin1String("LM1366x480-");
}

// Joins list tests, which ignore rotation, with columns, which depend on it.
int CDeviceModelTable::ModelSupports(const QString& name, int rotation, const QString& feature) const
{
    // The row is required even for the list features: LM800x480-12 at rotation 180 answers 0 for
    // "BitN", although IsBitNModel alone says true.
    const my_DevModel* row = FindRow(name, rotation);
    if (!row)
        return 0;
    if (feature == QLatin1String("BitN"))
        return IsBitNModel(name) ? 1 : 0;
    if (feature == QLatin1String("G16INTER"))
        return IsG16InterModel(name) ? 1 : 0;
    // Column features return the stored number as it is, while the list features are turned into 1
    // or 0.
    if (feature == QLatin1String("AutoWidth"))
        return row->m_bAutoWidth;
    if (feature == QLatin1String("png"))
        return row->m_bPng;
    if (feature == QLatin1String("LibICON"))
        return row->m_bLibIcon;
    if (feature == QLatin1String("TTF"))
        return row->m_bTtf;
    if (feature == QLatin1String("GUIKeyboard"))
        return row->m_bGuiKeyboard;
    if (feature == QLatin1String("SysFont"))
        return row->m_bSysFont;
    if (feature == QLatin1String("NewControl"))
        return row->m_bNewControl;
    if (feature == QLatin1String("ModbusSlave"))
        return IsModbusSlaveModel(name) ? 1 : 0;
    // Columns that have no feature name above, such as the network or disk size, also end here;
    // they have their own getters.
    return 0;
}

// All three values must match. For 1024x600 at 0 the result is LM1024x600-01 to -05, then "Other";
// for 1024x768 at 0 it has no "Other", as that row exists only at 90. An unlisted size gives an
// empty list.
QStringList CDeviceModelTable::ModelNamesForScreen(int width, int height, int rotation) const
{
    QStringList out;
    for (const my_DevModel& row : m_rows)
        if (row.m_nWidth == width && row.m_nHeight == height && row.m_nRotation == rotation)
            out << row.m_strModelName;
    return out;
}

namespace {
// Borrowed, not owned: nothing here deletes the table. Being atomic, the pointer can be read and
// replaced from different threads.
std::atomic<const CDeviceModelTable*> g_deviceModels{nullptr};
}

const CDeviceModelTable& DeviceModels()
{
    // Looked up on every call, so a newly installed table serves the next call, while references
    // handed out earlier still refer to the previous one.
    if (const CDeviceModelTable* table = g_deviceModels.load())
        return *table;
    // Initialised once, even with concurrent first callers, and only if a call gets here with no
    // table installed. The lambda fills the table before it becomes const.
    static const CDeviceModelTable own = [] {
        CDeviceModelTable table;
        table.BuildDeviceModelTable();
        return table;
    }();
    return own;
}

void SetDeviceModels(const CDeviceModelTable* table) { g_deviceModels.store(table); }
