// The property grids of the script editor: one per kind of tree item (page
// section, map object, logic object, settings), each with its builder,
// filler and edit handler. Rows are found by their tag, so a grid built in
// one language is still understood after a switch. The handlers clamp what
// they take, keep dependent rows and fields in step, and put the old value
// back with a message where they refuse one.
#include "script/editor/CScriptDocument.h"

#include "script/editor/ScriptDocumentUndo.h"
#include "script/editor/ScriptEditorTexts.h"

#include "fw/text/StrToL.h"
#include "properties/CMyComboGridProperty.h"
#include "script/ScriptCodes.h"

#include <algorithm>

using fw::CMFCPropertyGridProperty;

namespace {

constexpr int kMaxVpLen = 1366;
constexpr int kMaxN16RegisterVpLen = 255;
constexpr int kMaxModbusLen = 10000;
// The Read's address list offers at most this many registers; any other
// may be typed.
constexpr int kMaxModbusOptions = 20000;

bool isRegisterArea(int area) { return area == kModbusInputReg || area == kModbusHoldingReg; }

int clampInt(const QVariant& v, int low, int high) { return std::clamp(v.toInt(), low, high); }

QString hex5(uint32_t v) { return HexText(v, 5); }

} // namespace

QString CScriptDocument::rowName(GridRow row) const
{
    switch (row) {
    case kRowGroupMapping: return text(kTextAddressMapping);
    case kRowGroupLogic: return text(kTextLogicalProcessing);
    case kRowGroupConfig: return text(kTextScriptConfig);
    case kRowOperationPage: return text(kTextOperationPage);
    case kRowVpResource: return gridText(kGridVpResource);
    case kRowVpAddress: return gridText(kGridVpAddress);
    case kRowVpLen: return text(kTextVpLen);
    case kRowModbusType: return text(kTextModbusType);
    case kRowModbusAddress: return text(kTextModbusAddress);
    case kRowModbusLen: return text(kTextModbusLen);
    case kRowSlaveId: return text(kTextSlaveId);
    case kRowLabel: return text(kTextLabel);
    case kRowPerformRange: return text(kTextPerformRange);
    case kRowPerformOperation: return text(kTextPerformOperation);
    case kRowPerformCondition: return text(kTextPerformCondition);
    case kRowConditionVariable: return text(kTextConditionVariable);
    case kRowConditionValue: return text(kTextConditionValue);
    case kRowOperationVariable: return text(kTextOperationVariable);
    case kRowOperationValueType: return text(kTextOperationValueType);
    case kRowOperationValue: return text(kTextOperationValue);
    case kRowInterval: return text(kTextPageInterval);
    case kRowReadMode: return text(kTextReadMode);
    case kRowDefaultSlaveId: return text(kTextDefaultSlaveId);
    case kRowRtcCalibration: return text(kTextRtcCalibration);
    case kRowCommandInterval: return text(kTextCommandInterval);
    }
    return QString();
}

CMFCPropertyGridProperty* CScriptDocument::FindGridProperty(GridRow row) const
{
    return m_grid.FindItemByData(static_cast<fw::DWORD_PTR>(row));
}

void CScriptDocument::RelabelGrid()
{
    for (int i = 0; i < m_grid.GetPropertyCount(); ++i) {
        CMFCPropertyGridProperty* group = m_grid.GetProperty(i);
        if (group->GetData())
            group->SetName(rowName(static_cast<GridRow>(group->GetData())));
        for (int k = 0; k < group->GetSubItemsCount(); ++k) {
            CMFCPropertyGridProperty* p = group->GetSubItem(k);
            p->SetName(rowName(static_cast<GridRow>(p->GetData())));
            if (p->GetData() == kRowReadMode) {
                const bool word = m_config.ReadInputMode == 1;
                p->RemoveAllOptions();
                p->AddOption(text(kTextBit));
                p->AddOption(text(kTextWord));
                p->SetValue(text(word ? kTextWord : kTextBit));
            }
        }
    }
}

CMFCPropertyGridProperty* CScriptDocument::addGroup(GridRow row)
{
    m_grid.RemoveAll();
    auto* group = new CMFCPropertyGridProperty(rowName(row), static_cast<fw::DWORD_PTR>(row));
    m_grid.AddProperty(group);
    return group;
}

CMFCPropertyGridProperty* CScriptDocument::addRow(CMFCPropertyGridProperty* group, GridRow row, const QVariant& value)
{
    CMFCPropertyGridProperty* p = nullptr;
    switch (row) {
    case kRowVpResource:
    case kRowVpAddress:
    case kRowModbusType:
    case kRowPerformOperation:
    case kRowPerformCondition:
    case kRowConditionVariable:
    case kRowOperationValueType:
        p = new CMyComboGridProperty(rowName(row), value, QString(), static_cast<fw::DWORD_PTR>(row));
        break;
    default: p = new CMFCPropertyGridProperty(rowName(row), value, QString(), static_cast<fw::DWORD_PTR>(row)); break;
    }
    group->AddSubItem(p);
    return p;
}

void CScriptDocument::setRow(GridRow row, const QVariant& value)
{
    if (CMFCPropertyGridProperty* p = FindGridProperty(row))
        p->SetValue(value);
}

void CScriptDocument::enableRow(GridRow row, bool enable)
{
    if (CMFCPropertyGridProperty* p = FindGridProperty(row))
        p->Enable(enable);
}

void CScriptDocument::fillVpOptions(GridRow row, const QList<_tScriptMapObj>& entries, int type)
{
    CMFCPropertyGridProperty* p = FindGridProperty(row);
    if (!p)
        return;
    p->RemoveAllOptions();
    for (const _tScriptMapObj& e : entries)
        if (type < 0 || e.type == type)
            p->AddOption(VpAddressText(e.vpaddr));
}

void CScriptDocument::fillModbusOptions(GridRow row) const
{
    CMFCPropertyGridProperty* p = FindGridProperty(row);
    if (!p)
        return;
    p->RemoveAllOptions();
    int count = 0;
    for (const _tScriptMapObj& m : m_mapObjects)
        for (uint32_t i = 0; i < m.mblen && count < kMaxModbusOptions; ++i, ++count)
            p->AddOption(ModbusAddressText(m.mbaddr + i));
}

// ---- Builders ----

void CScriptDocument::BuildEmptyGrid()
{
    m_grid.RemoveAll();
    m_grid.AddProperty(new CMFCPropertyGridProperty(QString(), QVariant(QString())));
}

void CScriptDocument::BuildSectionGrid()
{
    CMFCPropertyGridProperty* group = addGroup(kRowGroupLogic);
    addRow(group, kRowOperationPage, QString());
    m_grid.NotifyStructureChanged();
}

void CScriptDocument::BuildMapGrid()
{
    CMFCPropertyGridProperty* group = addGroup(kRowGroupMapping);
    CMFCPropertyGridProperty* type = addRow(group, kRowVpResource, DataTypeText(kScriptN16));
    for (int t = 0; t < 4; ++t)
        type->AddOption(DataTypeText(t));
    type->AllowEdit(false);
    addRow(group, kRowVpAddress, QString())->AllowEdit(true);
    addRow(group, kRowVpLen, 1)->EnableSpinControl(true, 1, kMaxVpLen);
    CMFCPropertyGridProperty* area = addRow(group, kRowModbusType, ModbusAreaText(kModbusCoil));
    for (int a = 0; a < 4; ++a)
        area->AddOption(ModbusAreaText(a));
    area->AllowEdit(false);
    addRow(group, kRowModbusAddress, QStringLiteral("0x0000"));
    addRow(group, kRowModbusLen, 1)->EnableSpinControl(true, 1, kMaxModbusLen);
    addRow(group, kRowSlaveId, 1)->EnableSpinControl(true, 1, 247);
    addRow(group, kRowLabel, QString());
    m_grid.NotifyStructureChanged();
}

void CScriptDocument::BuildLogicGrid()
{
    CMFCPropertyGridProperty* group = addGroup(kRowGroupLogic);
    addRow(group, kRowPerformRange, QString())->Enable(false);
    CMFCPropertyGridProperty* command = addRow(group, kRowPerformOperation, CommandText(kScriptRead));
    for (int c = 0; c < 4; ++c)
        command->AddOption(CommandText(c));
    command->AllowEdit(false);
    CMFCPropertyGridProperty* condition = addRow(group, kRowPerformCondition, ConditionText(kConditionAlways));
    for (int c = 0; c < 7; ++c)
        condition->AddOption(ConditionText(c));
    condition->AllowEdit(true);
    addRow(group, kRowConditionVariable, QString())->AllowEdit(true);
    addRow(group, kRowConditionValue, QString());
    addRow(group, kRowSlaveId, 1)->EnableSpinControl(true, 1, 247);
    addRow(group, kRowOperationVariable, QString())->AllowEdit(true);
    CMFCPropertyGridProperty* vplen = addRow(group, kRowVpLen, 1);
    vplen->EnableSpinControl(true, 1, kMaxVpLen);
    vplen->Enable(false);
    CMFCPropertyGridProperty* valueType = addRow(group, kRowOperationValueType, QStringLiteral("const"));
    valueType->AddOption(QStringLiteral("const"));
    valueType->AddOption(QStringLiteral("variable"));
    valueType->AllowEdit(false);
    addRow(group, kRowOperationValue, QString())->AllowEdit(true);
    addRow(group, kRowModbusLen, 1)->EnableSpinControl(true, 1, kMaxModbusLen);
    addRow(group, kRowLabel, QString());
    m_grid.NotifyStructureChanged();
}

void CScriptDocument::BuildSettingsGrid()
{
    CMFCPropertyGridProperty* group = addGroup(kRowGroupConfig);
    addRow(group, kRowInterval, 100)->EnableSpinControl(true, 100, 65535);
    // The read mode of the discrete inputs is kept as the file has it; the
    // row exists but is not shown.
    CMFCPropertyGridProperty* mode = addRow(group, kRowReadMode, text(kTextBit));
    mode->AddOption(text(kTextBit));
    mode->AddOption(text(kTextWord));
    mode->AllowEdit(false);
    mode->Show(false);
    addRow(group, kRowDefaultSlaveId, 1)->EnableSpinControl(true, 1, 247);
    addRow(group, kRowRtcCalibration, 0)->EnableSpinControl(true, 0, 10000);
    addRow(group, kRowCommandInterval, 200)->EnableSpinControl(true, 1, 65535);
    m_grid.NotifyStructureChanged();
}

// ---- Fillers ----

void CScriptDocument::FillSectionGrid(int page) { setRow(kRowOperationPage, QString::number(page)); }

void CScriptDocument::setVpLenRowForType(_tScriptMapObj& o, bool clamp)
{
    switch (o.type) {
    case kScriptN16:
        if (clamp && isRegisterArea(o.mbType) && o.vplen > kMaxN16RegisterVpLen)
            o.vplen = kMaxN16RegisterVpLen;
        enableRow(kRowVpLen, true);
        break;
    case kScriptG16:
        if (clamp && o.vplen > kMaxVpLen)
            o.vplen = kMaxVpLen;
        enableRow(kRowVpLen, true);
        break;
    default:
        // One wide VP a map object.
        o.vplen = 1;
        enableRow(kRowVpLen, false);
        break;
    }
    setRow(kRowVpLen, int(o.vplen));
}

void CScriptDocument::FillMapGrid(_tScriptMapObj& o)
{
    setRow(kRowVpResource, DataTypeText(o.type));
    fillVpOptions(kRowVpAddress, m_freeVps, o.type);
    setRow(kRowVpAddress, VpAddressText(o.vpaddr));
    o.vplen = static_cast<uint16_t>(std::clamp<int>(o.vplen, 1, kMaxVpLen));
    setVpLenRowForType(o, false);
    setRow(kRowModbusType, ModbusAreaText(o.mbType));
    setRow(kRowModbusAddress, HexText(o.mbaddr & 0xFFFF, 4));
    setRow(kRowSlaveId, int(o.slaveID));
    const int length = ModbusLengthFor(o);
    if (length >= 0)
        o.mblenMax = static_cast<uint16_t>(std::min(length, 0xFFFF));
    o.mblen = static_cast<uint16_t>(std::clamp<int>(o.mblen, 1, std::max<int>(1, o.mblenMax)));
    setRow(kRowModbusLen, int(o.mblen));
    setRow(kRowLabel, o.label);
}

void CScriptDocument::UpdateLogicRowStates(const _tScriptLgcObj& o)
{
    const bool read = o.cmd == kScriptRead;
    const bool write = o.cmd == kScriptWrite;
    enableRow(kRowSlaveId, read);
    enableRow(kRowOperationVariable, read || write);
    enableRow(kRowOperationValueType, !read);
    enableRow(kRowOperationValue, !read);
    enableRow(kRowModbusLen, read);
    enableRow(kRowConditionVariable, o.condition != kConditionAlways);
    enableRow(kRowConditionValue, o.condition != kConditionAlways);
    enableRow(kRowPerformRange, false);
}

void CScriptDocument::FillLogicGrid(_tScriptLgcObj& o)
{
    UpdateLogicRowStates(o);
    setRow(kRowPerformRange,
           o.page == kScriptGlobalSection ? QStringLiteral("Global") : QStringLiteral("Page[%1]").arg(o.page));
    setRow(kRowPerformOperation, CommandText(o.cmd));
    setRow(kRowPerformCondition, ConditionText(o.condition));
    fillVpOptions(kRowConditionVariable, m_allVps);
    setRow(kRowConditionVariable, VpAddressText(o.vpaddr_condition));
    setRow(kRowConditionValue, QString::number(o.value_condition));
    setRow(kRowSlaveId, int(o.slaveID));
    if (CMFCPropertyGridProperty* p = FindGridProperty(kRowOperationVariable)) {
        p->RemoveAllOptions();
        if (o.cmd == kScriptWrite) {
            fillVpOptions(kRowOperationVariable, m_allVps);
            p->SetValue(VpAddressText(o.addr));
        } else if (o.cmd == kScriptRead) {
            fillModbusOptions(kRowOperationVariable);
            // The Read's own address, also one that no map object covers.
            p->SetValue(ModbusAddressText(o.addr));
        } else {
            p->SetValue(QString());
        }
    }
    o.vplen = static_cast<uint16_t>(std::clamp<int>(o.vplen, 1, kMaxVpLen));
    const bool variableWrite = o.cmd == kScriptWrite && o.value_type == kValueVariable;
    if (!variableWrite)
        o.vplen = 1;
    enableRow(kRowVpLen, variableWrite);
    setRow(kRowVpLen, int(o.vplen));
    setRow(kRowOperationValueType, o.value_type == kValueVariable ? QStringLiteral("variable") : QStringLiteral("const"));
    if (o.value_type == kValueVariable) {
        fillVpOptions(kRowOperationValue, m_allVps);
        setRow(kRowOperationValue, VpAddressText(o.vpaddr_val));
    } else {
        setRow(kRowOperationValue, QString::number(o.constValue));
    }
    setRow(kRowModbusLen, int(o.mblen));
    setRow(kRowLabel, o.label);
}

void CScriptDocument::FillSettingsGrid()
{
    setRow(kRowInterval, int(m_config.interval));
    setRow(kRowReadMode, text(m_config.ReadInputMode == 1 ? kTextWord : kTextBit));
    setRow(kRowDefaultSlaveId, int(m_config.SlaveID));
    setRow(kRowRtcCalibration, int(m_config.EnRTC));
    setRow(kRowCommandInterval, int(m_config.cmdintime));
}

// ---- Edits ----

void CScriptDocument::OnPropertyChanged(CMFCPropertyGridProperty* property)
{
    if (!property || m_nSelKind == SNK_NONE)
        return;
    EditScope edit(*this);
    switch (m_nSelKind) {
    case SNK_MAP_OBJECT:
        if (_tScriptMapObj* o = SelectedMapObject()) {
            OnMapChanged(*o, property);
            RefreshMapItemEverywhere(static_cast<uint32_t>(KeyOf(m_hCurrentItem)));
        }
        break;
    case SNK_LOGIC_OBJECT:
        if (_tScriptLgcObj* o = SelectedLogicObject()) {
            OnLogicChanged(*o, property);
            RefreshLogicItemEverywhere(o->id);
        }
        break;
    case SNK_SECTION: OnSectionChanged(property); break;
    case SNK_SETTINGS: OnSettingsChanged(property); break;
    default: break;
    }
    m_bModified = 1;
    WriteRootText();
}

void CScriptDocument::OnSectionChanged(CMFCPropertyGridProperty* property)
{
    if (property->GetData() != kRowOperationPage || KindOf(m_hCurrentItem) != kItemPage)
        return;
    const int page = StrToL(property->GetValue().toString(), 10);
    const int old = KeyOf(m_hCurrentItem);
    if (!FindPageEntry(m_allPages, page)) {
        property->SetValue(QString::number(old));
        showMessage(QStringLiteral("Page[%1] not exist!").arg(page));
        return;
    }
    if (FindPageEntry(m_usedPages, page)) {
        property->SetValue(QString::number(old));
        showMessage(QStringLiteral("Page[%1] used!").arg(page));
        return;
    }
    // The section takes the new page where it stands in the tree; the old
    // page becomes free.
    m_hCurrentItem->setData(page, kRoleKey);
    for (_tScriptLgcObj& o : m_logicObjects)
        if (o.page == old)
            o.page = static_cast<int16_t>(page);
    FindPageEntry(m_usedPages, old)->page = static_cast<int16_t>(page);
    FindPageEntry(m_freePages, page)->page = static_cast<int16_t>(old);
    property->SetValue(QString::number(page));
}

void CScriptDocument::followModbusLength(_tScriptMapObj& o)
{
    const int length = ModbusLengthFor(o);
    if (length >= 0) {
        o.mblen = static_cast<uint16_t>(std::min(length, 0xFFFF));
        ClampModbusLength(o);
        o.mblenMax = o.mblen;
    }
    setRow(kRowModbusLen, int(o.mblen));
}

void CScriptDocument::exchangeVp(_tScriptMapObj& o, const _tScriptMapObj& freeEntry)
{
    // The object and the free entry exchange the VP they stand for, with its
    // identifier and type, so that every VP stays either free or mapped.
    for (_tScriptMapObj& e : m_freeVps)
        if (e.id == freeEntry.id) {
            e.id = o.id;
            e.type = o.type;
            e.vpaddr = o.vpaddr;
            break;
        }
    o.id = freeEntry.id;
    o.type = freeEntry.type;
    o.vpaddr = freeEntry.vpaddr;
    m_hCurrentItem->setData(static_cast<int>(o.id), kRoleKey);
}

void CScriptDocument::OnMapChanged(_tScriptMapObj& o, CMFCPropertyGridProperty* property)
{
    const uint32_t oldModbus = o.mbaddr;
    const QString value = property->GetValue().toString();
    switch (property->GetData()) {
    case kRowVpResource: {
        const int type = ParseDataType(value);
        if (type < 0)
            break;
        const auto free = std::find_if(m_freeVps.cbegin(), m_freeVps.cend(),
                                       [type](const _tScriptMapObj& e) { return e.type == type; });
        if (free != m_freeVps.cend())
            exchangeVp(o, *free);
        // Without a free VP of that type the object stays what it was.
        setRow(kRowVpResource, DataTypeText(o.type));
        fillVpOptions(kRowVpAddress, m_freeVps, o.type);
        setRow(kRowVpAddress, VpAddressText(o.vpaddr));
        setVpLenRowForType(o, true);
        followModbusLength(o);
        break;
    }
    case kRowVpAddress: {
        const uint32_t address = static_cast<uint32_t>(ScriptNumber(value));
        const auto free = std::find_if(m_freeVps.cbegin(), m_freeVps.cend(), [&](const _tScriptMapObj& e) {
            return e.vpaddr == address && e.type == o.type;
        });
        // An address that is not a free VP of the object's type changes
        // nothing.
        if (free != m_freeVps.cend())
            exchangeVp(o, *free);
        fillVpOptions(kRowVpAddress, m_freeVps, o.type);
        setRow(kRowVpAddress, VpAddressText(o.vpaddr));
        break;
    }
    case kRowModbusType: {
        const int area = ParseModbusArea(value);
        if (area < 0)
            break;
        o.mbType = static_cast<uint8_t>(area);
        o.mbaddr = ModbusAddressFrom(o.mbaddr & 0xFFFF, area);
        setVpLenRowForType(o, false);
        followModbusLength(o);
        break;
    }
    case kRowModbusAddress: {
        const uint32_t v = ModbusAddressFrom(static_cast<uint32_t>(ScriptNumber(value)) & 0xFFFF, o.mbType);
        if (ModbusAreaOf(v) < 0) {
            showMessage(QStringLiteral("%1 not exist!").arg(hex5(v)));
        } else if (FindMapEntry(hex5(v), m_mapObjects, kByModbusAddress, o.slaveID)) {
            showMessage(QStringLiteral("%1 used!").arg(hex5(v)));
        } else {
            o.mbaddr = v;
        }
        setRow(kRowModbusAddress, HexText(o.mbaddr & 0xFFFF, 4));
        ClampModbusLength(o);
        setRow(kRowModbusLen, int(o.mblen));
        break;
    }
    case kRowSlaveId:
        o.slaveID = static_cast<uint8_t>(clampInt(property->GetValue(), 1, 247));
        property->SetValue(int(o.slaveID));
        break;
    case kRowModbusLen: {
        const int length = ModbusLengthFor(o);
        if (length >= 0)
            o.mblenMax = static_cast<uint16_t>(std::min(length, 0xFFFF));
        o.mblen = static_cast<uint16_t>(clampInt(property->GetValue(), 1, std::max<int>(1, o.mblenMax)));
        ClampModbusLength(o);
        property->SetValue(int(o.mblen));
        break;
    }
    case kRowVpLen:
        o.vplen = static_cast<uint16_t>(
            clampInt(property->GetValue(), 1, o.type == kScriptN16 ? kMaxN16RegisterVpLen : kMaxVpLen));
        ClampVpLength(o);
        setVpLenRowForType(o, false); // a wide VP stays one VP
        followModbusLength(o);
        break;
    case kRowLabel: o.label = ScriptLabel(value); break;
    default: break;
    }
    // Reads of the old Modbus address follow the object.
    if (o.mbaddr != oldModbus)
        for (_tScriptLgcObj& r : m_logicObjects)
            if (r.cmd == kScriptRead && r.addr == oldModbus) {
                r.addr = o.mbaddr;
                RefreshLogicItemEverywhere(r.id);
            }
}

void CScriptDocument::ClampVpLength(_tScriptMapObj& o)
{
    // A span of number VPs ends within its 64 KB area; VP arrays are not
    // limited.
    const uint32_t bytes = o.type == kScriptN16 ? 2 : o.type == kScriptN32 ? 4 : o.type == kScriptN64 ? 8 : 0;
    if (bytes == 0)
        return;
    const uint32_t a = o.vpaddr & 0xFFFF;
    const uint32_t b = 0x10000 - a;
    if (a + bytes * o.vplen > 0xFFFF)
        o.vplen = static_cast<uint16_t>(std::max<uint32_t>(1, b / bytes));
}

void CScriptDocument::ClampModbusLength(_tScriptMapObj& o)
{
    const uint32_t a = o.mbaddr & 0xFFFF;
    if (a + o.mblen - 1 > 0xFFFF && o.mblen > 0)
        o.mblen = static_cast<uint16_t>(0x10000 - a);
}

void CScriptDocument::OnLogicChanged(_tScriptLgcObj& o, CMFCPropertyGridProperty* property)
{
    const QString value = property->GetValue().toString();
    switch (property->GetData()) {
    case kRowPerformOperation: {
        const int cmd = ParseCommand(value);
        if (cmd < 0)
            break;
        o.cmd = static_cast<uint8_t>(cmd);
        CMFCPropertyGridProperty* variable = FindGridProperty(kRowOperationVariable);
        if (!variable)
            break;
        variable->RemoveAllOptions();
        if (o.cmd == kScriptRead) {
            variable->AllowEdit(true);
            fillModbusOptions(kRowOperationVariable);
            if (variable->GetOptionCount() > 0 && !variable->GetOption(0).isEmpty())
                o.addr = static_cast<uint32_t>(ParseModbusAddress(variable->GetOption(0)));
        } else if (o.cmd == kScriptWrite) {
            variable->AllowEdit(false);
            fillVpOptions(kRowOperationVariable, m_allVps);
            if (variable->GetOptionCount() > 0 && !variable->GetOption(0).isEmpty())
                o.addr = static_cast<uint32_t>(ScriptNumber(variable->GetOption(0)));
            enableRow(kRowVpLen, o.value_type == kValueVariable);
        }
        variable->SetValue(variable->GetOptionCount() > 0 ? variable->GetOption(0) : QString());
        break;
    }
    case kRowPerformCondition: {
        const int condition = ParseCondition(value);
        if (condition >= 0)
            o.condition = static_cast<uint8_t>(condition);
        property->SetValue(ConditionText(o.condition));
        break;
    }
    case kRowConditionVariable: o.vpaddr_condition = static_cast<uint32_t>(ScriptNumber(value)); break;
    case kRowConditionValue: o.value_condition = ScriptNumber64(value); break;
    case kRowSlaveId:
        o.slaveID = static_cast<uint8_t>(clampInt(property->GetValue(), 1, 247));
        property->SetValue(int(o.slaveID));
        break;
    case kRowOperationVariable:
        if (o.cmd != kScriptRead) {
            o.addr = static_cast<uint32_t>(ScriptNumber(value));
            break;
        }
        if (const int64_t e = ParseModbusAddress(value); e >= 0) {
            const bool mapped = std::any_of(m_mapObjects.cbegin(), m_mapObjects.cend(), [e](const _tScriptMapObj& m) {
                return e >= m.mbaddr && e < int64_t(m.mbaddr) + m.mblen;
            });
            if (mapped && !ModbusAddressText(static_cast<uint32_t>(e)).isEmpty())
                o.addr = static_cast<uint32_t>(e);
            else
                showMessage(QStringLiteral("%1 not exist!").arg(hex5(static_cast<uint32_t>(e))));
        }
        property->SetValue(ModbusAddressText(o.addr));
        break;
    case kRowVpLen:
        o.vplen = static_cast<uint16_t>(clampInt(property->GetValue(), 1, kMaxVpLen));
        property->SetValue(int(o.vplen));
        break;
    case kRowOperationValueType: {
        if (value == QLatin1String("const")) {
            o.value_type = kValueConst;
            enableRow(kRowVpLen, false);
        } else if (value == QLatin1String("variable")) {
            o.value_type = kValueVariable;
            enableRow(kRowVpLen, o.cmd == kScriptWrite);
        } else {
            break;
        }
        CMFCPropertyGridProperty* operand = FindGridProperty(kRowOperationValue);
        if (!operand)
            break;
        operand->RemoveAllOptions();
        if (o.value_type == kValueConst) {
            operand->SetValue(QString::number(o.constValue));
        } else {
            fillVpOptions(kRowOperationValue, m_allVps);
            if (operand->GetOptionCount() > 0)
                o.vpaddr_val = static_cast<uint32_t>(ScriptNumber(operand->GetOption(0)));
            operand->SetValue(VpAddressText(o.vpaddr_val));
        }
        break;
    }
    case kRowOperationValue:
        if (o.value_type == kValueConst)
            o.constValue = StrToL(value, 10);
        else
            o.vpaddr_val = static_cast<uint32_t>(ScriptNumber(value));
        break;
    case kRowModbusLen:
        o.mblen = static_cast<uint16_t>(clampInt(property->GetValue(), 1, kMaxModbusLen));
        property->SetValue(int(o.mblen));
        break;
    case kRowLabel: o.label = ScriptLabel(value); break;
    default: break;
    }
    UpdateLogicRowStates(o);
}

void CScriptDocument::OnSettingsChanged(CMFCPropertyGridProperty* property)
{
    switch (property->GetData()) {
    case kRowInterval:
        m_config.interval = static_cast<uint16_t>(clampInt(property->GetValue(), 100, 65535));
        property->SetValue(int(m_config.interval));
        break;
    case kRowReadMode: {
        const QString value = property->GetValue().toString();
        if (value == text(kTextBit))
            m_config.ReadInputMode = 0;
        else if (value == text(kTextWord))
            m_config.ReadInputMode = 1;
        break;
    }
    case kRowDefaultSlaveId: {
        const uint8_t slave = static_cast<uint8_t>(clampInt(property->GetValue(), 1, 247));
        property->SetValue(int(slave));
        // Objects of the old default slave take the new one.
        const uint8_t old = m_config.SlaveID;
        for (_tScriptMapObj& m : m_mapObjects)
            if (m.slaveID == old)
                m.slaveID = slave;
        for (_tScriptLgcObj& l : m_logicObjects)
            if (l.slaveID == old)
                l.slaveID = slave;
        m_config.SlaveID = slave;
        refreshObjectItems();
        break;
    }
    case kRowRtcCalibration:
        m_config.EnRTC = static_cast<uint16_t>(clampInt(property->GetValue(), 0, 10000));
        property->SetValue(int(m_config.EnRTC));
        break;
    case kRowCommandInterval:
        m_config.cmdintime = static_cast<uint16_t>(clampInt(property->GetValue(), 1, 65535));
        property->SetValue(int(m_config.cmdintime));
        break;
    default: break;
    }
}
