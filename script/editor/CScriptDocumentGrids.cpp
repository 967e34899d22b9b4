// The property grids of the script editor: one table of cells per kind of
// tree item (page section, map object, logic object, settings), built,
// relabelled, loaded and applied by the walkers of the property-set
// tables. Cells are found by their id, and an edit is matched by the name
// of the language in force, so a grid built in one language is understood
// after a switch. The rules clamp what they take, keep dependent cells and
// fields in step, and put the old value back with a message where they
// refuse one.
#include "script/editor/CScriptDocument.h"

#include "script/editor/ScriptDocumentUndo.h"
#include "script/editor/ScriptEditorTexts.h"

#include "fw/text/StrToL.h"
#include "fw/text/TypedText.h"
#include "script/ScriptCodes.h"

#include <algorithm>

using fw::CMFCPropertyGridProperty;

namespace {

using ScriptCells = TCellSet<CCellWindow>;
using ScriptCell = TCellSpec<CCellWindow>;
using ScriptCellContext = TCellContext<CCellWindow>;
using Row = CScriptDocument::GridRow;
using Ctx = ScriptCellContext;
using Prop = CMFCPropertyGridProperty;

// The upper bound of VP Len in the map and logic grids. It feeds the spin range, the limit and the
// loaders, so lowering it also shortens longer lengths already stored in a script as soon as their
// object's grid is loaded.
constexpr int kMaxVpLen = 1366;

// The number of a VP typed into a cell: an input method's full-width forms
// ("０ｘ０８００１０") are the ASCII forms they show.
uint32_t typedVp(const QString& text) { return static_cast<uint32_t>(ScriptNumber(fw::AsciiForms(text))); }
// Applies to kScriptN16 objects. setVpLenRowForType enforces it only in the register areas and
// when asked to clamp, while applyMapVpLen enforces it for whatever area the object has.
constexpr int kMaxN16RegisterVpLen = 255;
// A limit on the value only in the logic grid. For a map object it is just the range of the spin
// control, and the length taken is bounded by mblenMax.
constexpr int kMaxModbusLen = 10000;
// The Read's address list offers at most this many registers; any other
// may be typed.
constexpr int kMaxModbusOptions = 20000;

// The two areas that hold registers. For the other areas setVpLenRowForType does not apply the
// shorter kMaxN16RegisterVpLen.
bool isRegisterArea(int area) { return area == kModbusInputReg || area == kModbusHoldingReg; }

// Text that is not a number converts to 0 and so ends at low: with 1 and 247, "abc" gives 1 and
// 300 gives 247. low must not be greater than high.
int clampInt(const QVariant& v, int low, int high) { return std::clamp(v.toInt(), low, high); }

// Five digits hold the area digit and the 16-bit address behind it, as in 0x40010.
// applyModbusAddress also searches with this form, so it is more than message text.
QString hex5(uint32_t v) { return HexText(v, 5); }

// The table functions receive only the general window type. The casts are unchecked, so these
// tables may be walked only with a CScriptDocument as the window.
CScriptDocument& docOf(ScriptCellContext& ctx) { return static_cast<CScriptDocument&>(ctx.pane); }
const CScriptDocument& docOf(const CCellWindow& window) { return static_cast<const CScriptDocument&>(window); }
CScriptDocument& docOf(CCellWindow& window) { return static_cast<CScriptDocument&>(window); }

// Only the range given to the spin control. A typed number is held in range separately, by clampTo
// or by the cell's own apply rule, so the two ranges have to be changed together.
SpinRange spin(int low, int high) { return {true, low, high}; }
CellLimit clampTo(int low, int high) { return {CellLimit::Kind::Clamp, low, high}; }

// A heading row. It has no load or apply rule, and the cells below it name its id as their parent.
ScriptCell group(Row id, const char* literal, int dialogText)
{
    return {.id = id, .type = CellType::Group, .literal = literal, .name = DialogSlot(dialogText)};
}

// A field of the selected map object, of the selected logic object, of the
// settings.
template <auto Member>
TBinding<CCellWindow> mapField()
{
    using T = typename cells_detail::MemberOf<decltype(Member)>::Type;
    // The object is looked up at each call and not captured, so one table serves whichever object
    // is selected. Without a selected map object the read gives an invalid QVariant and the write
    // does nothing.
    return {[](const CCellWindow& w) {
                const _tScriptMapObj* o = docOf(w).SelectedMapObject();
                return o ? cells_detail::ToVariant<T>(o->*Member) : QVariant();
            },
            [](CCellWindow& w, const QVariant& v) {
                if (_tScriptMapObj* o = docOf(w).SelectedMapObject())
                    o->*Member = cells_detail::FromVariant<T>(v);
            }};
}

// The counterpart of mapField for logic objects, with the same behaviour when none is selected. A
// field that needs a text form or a parser, such as an address, has its own binding in the table
// instead.
template <auto Member>
TBinding<CCellWindow> logicField()
{
    using T = typename cells_detail::MemberOf<decltype(Member)>::Type;
    return {[](const CCellWindow& w) {
                const _tScriptLgcObj* o = docOf(w).SelectedLogicObject();
                return o ? cells_detail::ToVariant<T>(o->*Member) : QVariant();
            },
            [](CCellWindow& w, const QVariant& v) {
                if (_tScriptLgcObj* o = docOf(w).SelectedLogicObject())
                    o->*Member = cells_detail::FromVariant<T>(v);
            }};
}

// The settings are a member of the document itself, so unlike the two bindings above there is no
// selection that could be missing.
template <auto Member>
TBinding<CCellWindow> configField()
{
    using T = typename cells_detail::MemberOf<decltype(Member)>::Type;
    return {[](const CCellWindow& w) { return cells_detail::ToVariant<T>(docOf(w).m_config.*Member); },
            [](CCellWindow& w, const QVariant& v) { docOf(w).m_config.*Member = cells_detail::FromVariant<T>(v); }};
}

// The selected object, or null.
_tScriptMapObj* mapOf(ScriptCellContext& ctx) { return docOf(ctx).SelectedMapObject(); }
_tScriptLgcObj* logicOf(ScriptCellContext& ctx) { return docOf(ctx).SelectedLogicObject(); }

} // namespace

// ---- The tables ----

const TCellSet<CCellWindow>& CScriptDocument::gridCells(int kind)
{
    // Each table is built once, on the first call of gridCells, and shared by every document. Its
    // functions capture nothing and reach the document through their arguments, so nothing
    // belonging to one document or selection may be stored in a table.
    static const ScriptCells empty = [] {
        ScriptCells s;
        s.kind = kGridEmpty;
        // False in all five tables, because OnPropertyChanged sets m_bModified itself and the edit
        // scope takes care of corrections made while loading.
        s.marksModified = false;
        s.cells = {{.id = kRowBlank, .literal = "", .value = QString()}};
        return s;
    }();

    // The single value here is the item's key, not a field of an object. An edit therefore goes
    // through applySectionPage, which has to change the item, the logic objects and both page
    // lists together.
    static const ScriptCells section = [] {
        ScriptCells s;
        s.kind = kGridSection;
        s.marksModified = false;
        s.cells = {
            group(kRowGroupLogic, "Logical Processing", kTextLogicalProcessing),
            {.id = kRowOperationPage,
                .parent = kRowGroupLogic,
                .literal = "Operation Page",
                .name = DialogSlot(kTextOperationPage),
                .value = QString(),
                .load = [](Ctx& ctx, const ScriptCell&,
                            Prop* p) { p->SetValue(QString::number(KeyOf(docOf(ctx).m_hCurrentItem))); },
                .apply = [](Ctx& ctx, const ScriptCell&, Prop* p) { docOf(ctx).applySectionPage(p); }},
        };
        return s;
    }();

    // The cells depend on each other: the type decides which addresses are offered and how long
    // the VP span may be, and that span decides the Modbus length. Most cells therefore have apply
    // rules that also write their neighbours; only the slave ID and the label are plain bindings.
    static const ScriptCells map = [] {
        ScriptCells s;
        s.kind = kGridMap;
        s.marksModified = false;
        s.cells = {
            group(kRowGroupMapping, "Address Mapping", kTextAddressMapping),
            {.id = kRowVpResource,
                .parent = kRowGroupMapping,
                .type = CellType::List,
                .literal = "VP Resource",
                .name = GridSlot(kGridVpResource),
                .value = DataTypeText(kScriptN16),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            p->SetValue(DataTypeText(o->type));
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).applyVpResource(*o, p->GetValue().toString());
                    }},
            {.id = kRowVpAddress,
                .parent = kRowGroupMapping,
                .type = CellType::EditList,
                .literal = "VP Address",
                .name = GridSlot(kGridVpAddress),
                .value = QString(),
                .fill =
                    [](Ctx& ctx, const ScriptCell&, Prop*) {
                        // Only free VPs of the object's own type are offered, since applyVpAddress
                        // accepts no others. The object's present address is not free and so is
                        // missing from the list.
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).fillVpOptions(kRowVpAddress, docOf(ctx).m_freeVps, o->type);
                    },
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            p->SetValue(VpAddressText(o->vpaddr));
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).applyVpAddress(*o, p->GetValue().toString());
                    }},
            {.id = kRowVpLen,
                .parent = kRowGroupMapping,
                .literal = "VP Len",
                .name = DialogSlot(kTextVpLen),
                .value = 1,
                .spin = spin(1, kMaxVpLen),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop*) {
                        // The cell is not passed on: setVpLenRowForType, at the end of the loader,
                        // finds it by its id and sets both its value and whether it is enabled.
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).loadMapVpLen(ctx, *o);
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).applyMapVpLen(*o, p);
                    }},
            {.id = kRowModbusType,
                .parent = kRowGroupMapping,
                .type = CellType::List,
                .literal = "Modbus Type",
                .name = DialogSlot(kTextModbusType),
                .value = ModbusAreaText(kModbusCoil),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            p->SetValue(ModbusAreaText(o->mbType));
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).applyModbusType(*o, p->GetValue().toString());
                    }},
            {.id = kRowModbusAddress,
                .parent = kRowGroupMapping,
                .literal = "Modbus Address",
                .name = DialogSlot(kTextModbusAddress),
                .value = QStringLiteral("0x0000"),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        // Only the lower 16 bits are shown, because the area has its own cell:
                        // 0x40010 appears as 0x0010 beside its Modbus type. applyModbusAddress
                        // puts the area back.
                        if (auto* o = mapOf(ctx))
                            p->SetValue(HexText(o->mbaddr & 0xFFFF, 4));
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).applyModbusAddress(*o, p->GetValue().toString());
                    }},
            {.id = kRowModbusLen,
                .parent = kRowGroupMapping,
                .literal = "Modbus Len",
                .name = DialogSlot(kTextModbusLen),
                .value = 1,
                .spin = spin(1, kMaxModbusLen),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).loadMapModbusLen(ctx, *o, p);
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = mapOf(ctx))
                            docOf(ctx).applyMapModbusLen(*o, p);
                    }},
            {.id = kRowSlaveId,
                .parent = kRowGroupMapping,
                .literal = "Slave ID",
                .name = DialogSlot(kTextSlaveId),
                .value = 1,
                .spin = spin(1, 247),
                .bind = mapField<&_tScriptMapObj::slaveID>(),
                .limit = clampTo(1, 247)},
            {.id = kRowLabel,
                .parent = kRowGroupMapping,
                .literal = "Label",
                .name = DialogSlot(kTextLabel),
                .value = QString(),
                .bind = {[](const CCellWindow& w) {
                             const _tScriptMapObj* o = docOf(w).SelectedMapObject();
                             return o ? QVariant(o->label) : QVariant();
                         },
                    [](CCellWindow& w, const QVariant& v) {
                        if (_tScriptMapObj* o = docOf(w).SelectedMapObject())
                            o->label = ScriptLabel(v.toString());
                    }}},
        };
        // The options are the texts of the codes 0 to 3, made by the same functions that the
        // loaders use, so a loaded value matches one of the options.
        s.afterBuild = [](ScriptCellContext& ctx) {
            for (int t = 0; t < 4; ++t)
                ctx.Cell(kRowVpResource)->AddOption(DataTypeText(t));
            for (int a = 0; a < 4; ++a)
                ctx.Cell(kRowModbusType)->AddOption(ModbusAreaText(a));
        };
        return s;
    }();

    // Which cells have a meaning depends on the command, the condition and the value type. The
    // cells stay in the grid and are enabled or disabled to suit, so a rule can look up any of
    // them whatever the command is.
    static const ScriptCells logic = [] {
        ScriptCells s;
        s.kind = kGridLogic;
        s.marksModified = false;
        s.cells = {
            group(kRowGroupLogic, "Logical Processing", kTextLogicalProcessing),
            {.id = kRowPerformRange,
                .parent = kRowGroupLogic,
                .literal = "Perform Range",
                .name = DialogSlot(kTextPerformRange),
                .value = QString(),
                .enabled = false,
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        // Shown only, hence no apply rule: an object changes its section by other
                        // means than this cell. An object of page 5 shows "Page[5]".
                        if (auto* o = logicOf(ctx))
                            p->SetValue(o->page == kScriptGlobalSection ? QStringLiteral("Global")
                                                                        : QStringLiteral("Page[%1]").arg(o->page));
                    }},
            {.id = kRowPerformOperation,
                .parent = kRowGroupLogic,
                .type = CellType::List,
                .literal = "Perform Operation",
                .name = DialogSlot(kTextPerformOperation),
                .value = CommandText(kScriptRead),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            p->SetValue(CommandText(o->cmd));
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            docOf(ctx).applyCommand(*o, p->GetValue().toString());
                    }},
            {.id = kRowPerformCondition,
                .parent = kRowGroupLogic,
                .type = CellType::EditList,
                .literal = "Perform Condition",
                .name = DialogSlot(kTextPerformCondition),
                .value = ConditionText(kConditionAlways),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            p->SetValue(ConditionText(o->condition));
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx)) {
                            // Text can be typed here, so it may match no condition. A negative
                            // result leaves the stored one alone, and the line after it writes the
                            // stored condition's text back over what was typed.
                            if (const int condition = ParseCondition(p->GetValue().toString()); condition >= 0)
                                o->condition = static_cast<uint8_t>(condition);
                            p->SetValue(ConditionText(o->condition));
                        }
                    }},
            {.id = kRowConditionVariable,
                .parent = kRowGroupLogic,
                .type = CellType::EditList,
                .literal = "Condition Variable",
                .name = DialogSlot(kTextConditionVariable),
                .value = QString(),
                .bind = {[](const CCellWindow& w) {
                             const _tScriptLgcObj* o = docOf(w).SelectedLogicObject();
                             return o ? QVariant(VpAddressText(o->vpaddr_condition)) : QVariant();
                         },
                    [](CCellWindow& w, const QVariant& v) {
                        // The number is taken as typed, without a check against m_allVps; the
                        // options are only suggestions.
                        if (_tScriptLgcObj* o = docOf(w).SelectedLogicObject())
                            o->vpaddr_condition = typedVp(v.toString());
                    }},
                .fill = [](Ctx& ctx, const ScriptCell&,
                            Prop*) { docOf(ctx).fillVpOptions(kRowConditionVariable, docOf(ctx).m_allVps); }},
            {.id = kRowConditionValue,
                .parent = kRowGroupLogic,
                .literal = "Condition Value",
                .name = DialogSlot(kTextConditionValue),
                .value = QString(),
                .bind = {[](const CCellWindow& w) {
                             const _tScriptLgcObj* o = docOf(w).SelectedLogicObject();
                             return o ? QVariant(QString::number(o->value_condition)) : QVariant();
                         },
                    [](CCellWindow& w, const QVariant& v) {
                        if (_tScriptLgcObj* o = docOf(w).SelectedLogicObject())
                            o->value_condition = ScriptNumber64(v.toString());
                    }}},
            {.id = kRowSlaveId,
                .parent = kRowGroupLogic,
                .literal = "Slave ID",
                .name = DialogSlot(kTextSlaveId),
                .value = 1,
                .spin = spin(1, 247),
                .bind = logicField<&_tScriptLgcObj::slaveID>(),
                .limit = clampTo(1, 247)},
            {.id = kRowOperationVariable,
                .parent = kRowGroupLogic,
                .type = CellType::EditList,
                .literal = "Operation Variable",
                .name = DialogSlot(kTextOperationVariable),
                .value = QString(),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            docOf(ctx).loadOperationVariable(*o, p);
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            docOf(ctx).applyOperationVariable(*o, p);
                    }},
            {.id = kRowVpLen,
                .parent = kRowGroupLogic,
                .literal = "VP Len",
                .name = DialogSlot(kTextVpLen),
                .value = 1,
                .spin = spin(1, kMaxVpLen),
                .enabled = false,
                .bind = logicField<&_tScriptLgcObj::vplen>(),
                .limit = clampTo(1, kMaxVpLen),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        // The stored length alone is not enough here: loadLogicVpLen sets it to 1
                        // where the command cannot use more, and decides whether the cell can be
                        // edited.
                        if (auto* o = logicOf(ctx))
                            docOf(ctx).loadLogicVpLen(ctx, *o, p);
                    }},
            {.id = kRowOperationValueType,
                .parent = kRowGroupLogic,
                .type = CellType::List,
                .literal = "Operation Value Type",
                .name = DialogSlot(kTextOperationValueType),
                .value = QStringLiteral("const"),
                .options = {{"const"}, {"variable"}},
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        // Any stored type other than kValueVariable is shown as "const".
                        // applyValueType compares with exactly these two words, so they have to
                        // stay the same in both places and untranslated.
                        if (auto* o = logicOf(ctx))
                            p->SetValue(
                                o->value_type == kValueVariable ? QStringLiteral("variable") : QStringLiteral("const"));
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            docOf(ctx).applyValueType(*o, p->GetValue().toString());
                    }},
            {.id = kRowOperationValue,
                .parent = kRowGroupLogic,
                .type = CellType::EditList,
                .literal = "Operation Value",
                .name = DialogSlot(kTextOperationValue),
                .value = QString(),
                .load =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            docOf(ctx).loadOperationValue(*o, p);
                    },
                .apply =
                    [](Ctx& ctx, const ScriptCell&, Prop* p) {
                        if (auto* o = logicOf(ctx))
                            docOf(ctx).applyOperationValue(*o, p->GetValue().toString());
                    }},
            {.id = kRowModbusLen,
                .parent = kRowGroupLogic,
                .literal = "Modbus Len",
                .name = DialogSlot(kTextModbusLen),
                .value = 1,
                .spin = spin(1, kMaxModbusLen),
                .bind = logicField<&_tScriptLgcObj::mblen>(),
                .limit = clampTo(1, kMaxModbusLen)},
            {.id = kRowLabel,
                .parent = kRowGroupLogic,
                .literal = "Label",
                .name = DialogSlot(kTextLabel),
                .value = QString(),
                .bind = {[](const CCellWindow& w) {
                             const _tScriptLgcObj* o = docOf(w).SelectedLogicObject();
                             return o ? QVariant(o->label) : QVariant();
                         },
                    [](CCellWindow& w, const QVariant& v) {
                        if (_tScriptLgcObj* o = docOf(w).SelectedLogicObject())
                            o->label = ScriptLabel(v.toString());
                    }}},
        };
        // The four command codes and the seven condition codes. A new code needs its loop bound
        // raised here, or it could not be picked from the list.
        s.afterBuild = [](ScriptCellContext& ctx) {
            for (int c = 0; c < 4; ++c)
                ctx.Cell(kRowPerformOperation)->AddOption(CommandText(c));
            for (int c = 0; c < 7; ++c)
                ctx.Cell(kRowPerformCondition)->AddOption(ConditionText(c));
        };
        // Run on the object as the loaders left it, since the states follow from its command and
        // condition.
        s.afterLoad = [](ScriptCellContext& ctx) {
            CScriptDocument& d = docOf(ctx);
            if (const _tScriptLgcObj* o = d.SelectedLogicObject())
                d.UpdateLogicRowStates(*o);
        };
        // An edit of the command or the condition changes which other cells apply, so the states
        // are worked out again after an edit, whichever cell it was.
        s.afterApply = [](ScriptCellContext& ctx, CMFCPropertyGridProperty*, int) {
            CScriptDocument& d = docOf(ctx);
            if (const _tScriptLgcObj* o = d.SelectedLogicObject())
                d.UpdateLogicRowStates(*o);
        };
        return s;
    }();

    // Most cells are plain bindings with a limit. The default slave ID is the exception: its new
    // value also has to reach the objects that used the old one.
    static const ScriptCells settings = [] {
        ScriptCells s;
        s.kind = kGridSettings;
        s.marksModified = false;
        s.cells = {
            group(kRowGroupConfig, "Script Config", kTextScriptConfig),
            {.id = kRowInterval,
                .parent = kRowGroupConfig,
                .literal = "Page Execution Interval(ms)",
                .name = DialogSlot(kTextPageInterval),
                .value = 100,
                .spin = spin(100, 65535),
                .bind = configField<&_tScriptConfig::interval>(),
                .limit = clampTo(100, 65535)},
            // The read mode of the discrete inputs is kept as the file has
            // it; the cell exists but is not shown.
            {.id = kRowReadMode,
                .parent = kRowGroupConfig,
                .type = CellType::List,
                .literal = "Read Mode(Input_1x)",
                .name = DialogSlot(kTextReadMode),
                .value = QStringLiteral("Bit"),
                .shown = false,
                .options = {{"Bit", DialogSlot(kTextBit), 0}, {"Word", DialogSlot(kTextWord), 1}},
                .optionsAtRelabel = OptionsAtRelabel::Texts,
                .bind = configField<&_tScriptConfig::ReadInputMode>(),
                .map = ValueMap::OptionCode},
            {.id = kRowDefaultSlaveId,
                .parent = kRowGroupConfig,
                .literal = "Default Slave ID",
                .name = DialogSlot(kTextDefaultSlaveId),
                .value = 1,
                .spin = spin(1, 247),
                .bind = configField<&_tScriptConfig::SlaveID>(),
                .apply = [](Ctx& ctx, const ScriptCell&, Prop* p) { docOf(ctx).applyDefaultSlave(p); }},
            {.id = kRowRtcCalibration,
                .parent = kRowGroupConfig,
                .literal = "RTC Calibration(h)",
                .name = DialogSlot(kTextRtcCalibration),
                .value = 0,
                .spin = spin(0, 10000),
                .bind = configField<&_tScriptConfig::EnRTC>(),
                .limit = clampTo(0, 10000)},
            {.id = kRowCommandInterval,
                .parent = kRowGroupConfig,
                .literal = "Command Execution Interval(ms)",
                .name = DialogSlot(kTextCommandInterval),
                .value = 200,
                .spin = spin(1, 65535),
                .bind = configField<&_tScriptConfig::cmdintime>(),
                .limit = clampTo(1, 65535)},
        };
        return s;
    }();

    // The references stay valid for the rest of the program, as the tables are static. An unknown
    // kind gets the empty grid's table, so callers need no check for null.
    switch (kind) {
    case kGridSection: return section;
    case kGridMap: return map;
    case kGridLogic: return logic;
    case kGridSettings: return settings;
    default: return empty;
    }
}

// ---- The grid's host ----

CMFCPropertyGridCtrl* CScriptDocument::GridOfKind(int) { return &m_grid; }

// The check exists in debug builds only. New code that calls loadGrid has to open an EditScope
// first, as RefreshAfterEdit and RelabelGrid do.
void CScriptDocument::NoteLoaderChange(CCellWindow*)
{
    // Grids are loaded only within an edit (a selection, an edit, a
    // relabel), whose scope records a loader's correction with the rest as
    // one undo step and marks the script modified.
    Q_ASSERT(m_nEditDepth > 0);
}

void CScriptDocument::RefreshAfterEdit()
{
    // The empty grid has nothing to load, so no edit scope is opened for it.
    if (m_nGridKind == kGridEmpty)
        return;
    EditScope edit(*this);
    loadGrid();
}

// Some ids, such as kRowVpLen and kRowLabel, occur in both the map and the logic grid. That is
// unambiguous because m_grid holds one grid at a time; an id the present grid lacks gives null.
CMFCPropertyGridProperty* CScriptDocument::FindGridProperty(GridRow row) const { return m_grid.FindItemByKey(row); }

void CScriptDocument::buildGrid(GridKind kind)
{
    // Set first, so that the document's kind matches the cells from here on: loadGrid, RelabelGrid
    // and OnPropertyChanged all pick their table by it. The values are not loaded here, and a
    // caller that wants them calls loadGrid afterwards.
    m_nGridKind = kind;
    const ScriptCells& cells = gridCells(kind);
    BuildCells<CCellWindow>(*this, cells);
    RelabelCells<CCellWindow>(*this, cells);
}

void CScriptDocument::loadGrid() { LoadCells<CCellWindow>(*this, gridCells(m_nGridKind), this); }

void CScriptDocument::BuildEmptyGrid() { buildGrid(kGridEmpty); }

void CScriptDocument::RelabelGrid()
{
    // Names are renewed even with nothing selected, while values are loaded only for a selection.
    RelabelCells<CCellWindow>(*this, gridCells(m_nGridKind));
    // Values that follow the language (the read mode) are shown anew.
    if (m_nSelKind != SNK_NONE) {
        EditScope edit(*this);
        loadGrid();
    }
}

// Does nothing when the present grid has no such cell, so the rules can call it without asking
// which grid is shown.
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

// Replaces the cell's options with the addresses of the entries, in list order. A type of -1 takes
// all of them, as the logic cells do with m_allVps; the map grid passes the object's type to offer
// only matching VPs.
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

// Offers each register of each map object: one at 0x40000 with a length of 3 gives options for
// 0x40000, 0x40001 and 0x40002. The count runs across all objects, so once kMaxModbusOptions is
// reached the remaining ones add nothing.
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

// Brings the VP Len cell in line with the object's type and shows the result. With clamp false a
// length of the two 16-bit types is left alone, but for the other types it becomes 1 in either
// case.
void CScriptDocument::setVpLenRowForType(_tScriptMapObj& o, bool clamp)
{
    switch (o.type) {
    case kScriptN16:
        // For example, a kScriptN16 object in a register area with a length of 300 comes down to
        // 255; in a bit area it would keep 300.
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
    // Last, so that the cell shows the length after any change made above.
    setRow(kRowVpLen, int(o.vplen));
}

// Follows from the object alone, so it can be called after a load or an edit in any order. VP Len
// is not among these cells, since it depends on the value type as well; loadLogicVpLen,
// applyCommand and applyValueType switch it.
void CScriptDocument::UpdateLogicRowStates(const _tScriptLgcObj& o)
{
    const bool read = o.cmd == kScriptRead;
    const bool write = o.cmd == kScriptWrite;
    enableRow(kRowSlaveId, read);
    enableRow(kRowOperationVariable, read || write);
    // A Read takes its data from the Modbus address and has no operand, so both value cells are
    // off for it.
    enableRow(kRowOperationValueType, !read);
    enableRow(kRowOperationValue, !read);
    enableRow(kRowModbusLen, read);
    enableRow(kRowConditionVariable, o.condition != kConditionAlways);
    enableRow(kRowConditionValue, o.condition != kConditionAlways);
    // Never editable, whatever the object.
    enableRow(kRowPerformRange, false);
}

// The field addr means different things by command: a VP address for a Write, a Modbus address for
// a Read. Options and text have to be made in the matching form; for the other commands the cell
// is left empty. The cell passed in must be the Operation Variable cell, as the options are filled
// by its id.
void CScriptDocument::loadOperationVariable(const _tScriptLgcObj& o, CMFCPropertyGridProperty* p)
{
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

// The constant and the VP address are separate fields, and value_type chooses which one is shown.
// The options are cleared first, so that a constant is not offered the VPs left from a variable.
void CScriptDocument::loadOperationValue(const _tScriptLgcObj& o, CMFCPropertyGridProperty* p)
{
    p->RemoveAllOptions();
    if (o.value_type == kValueVariable) {
        fillVpOptions(kRowOperationValue, m_allVps);
        p->SetValue(VpAddressText(o.vpaddr_val));
    } else {
        p->SetValue(QString::number(o.constValue));
    }
}

void CScriptDocument::loadLogicVpLen(const TCellContext<CCellWindow>& ctx, _tScriptLgcObj& o,
                                     CMFCPropertyGridProperty* p)
{
    // Only a Write of a variable copies more than one VP.
    const bool variableWrite = o.cmd == kScriptWrite && o.value_type == kValueVariable;
    // A variable Write with a stored length of 0 loads as 1 and one with 2000 as 1366, while a
    // Read with a stored 8 loads as 1.
    const int length = variableWrite ? std::clamp<int>(o.vplen, 1, kMaxVpLen) : 1;
    // Goes through the context, not a plain assignment, because this is a loader changing the
    // script: the correction has to be recorded with the edit under way.
    ctx.Change(o.vplen, static_cast<uint16_t>(length));
    p->Enable(variableWrite);
    p->SetValue(length);
}

void CScriptDocument::loadMapVpLen(const TCellContext<CCellWindow>& ctx, _tScriptMapObj& o)
{
    // The lower bound matters as much as the upper one: a length of 0 from a file would stand for
    // no VP at all.
    ctx.Change(o.vplen, static_cast<uint16_t>(std::clamp<int>(o.vplen, 1, kMaxVpLen)));
    // One wide VP a map object.
    if (o.type == kScriptN32 || o.type == kScriptN64)
        ctx.Change(o.vplen, uint16_t(1));
    // setVpLenRowForType also writes 1 for the wide types, but directly. The correction above has
    // to come first so that it passes through the context; here only the cell is left to bring up
    // to date.
    setVpLenRowForType(o, false);
}

void CScriptDocument::loadMapModbusLen(const TCellContext<CCellWindow>& ctx, _tScriptMapObj& o,
                                       CMFCPropertyGridProperty* p)
{
    // The longest span the VPs fill; derived, never stored.
    if (const int length = ModbusLengthFor(o); length >= 0)
        o.mblenMax = static_cast<uint16_t>(std::min(length, 0xFFFF));
    // The inner max keeps the upper bound at 1 or more, since std::clamp needs a range that is not
    // reversed and mblenMax may be 0. With a maximum of 10, a stored 25 becomes 10 and a stored 0
    // becomes 1.
    ctx.Change(o.mblen, static_cast<uint16_t>(std::clamp<int>(o.mblen, 1, std::max<int>(1, o.mblenMax))));
    p->SetValue(int(o.mblen));
}

// ---- Edits ----

void CScriptDocument::OnPropertyChanged(CMFCPropertyGridProperty* property)
{
    // With nothing selected there is no object for the rules to change, so the edit is ignored.
    if (!property || m_nSelKind == SNK_NONE)
        return;
    // Everything below is one undo step, including the changes a rule makes to other cells and
    // other objects, such as the Reads that follow a moved address.
    EditScope edit(*this);
    ApplyCell<CCellWindow>(*this, gridCells(m_nGridKind), this, property);
    // The key is read after the rule has run, because exchangeVp can give the object, and with it
    // the tree item, another identifier. One read beforehand could name a VP that is free by now.
    if (m_nSelKind == SNK_MAP_OBJECT && SelectedMapObject())
        RefreshMapItemEverywhere(static_cast<uint32_t>(KeyOf(m_hCurrentItem)));
    else if (const _tScriptLgcObj* o = SelectedLogicObject())
        RefreshLogicItemEverywhere(o->id);
    m_bModified = 1;
    WriteRootText();
}

void CScriptDocument::applySectionPage(CMFCPropertyGridProperty* property)
{
    // The global section shows the same grid but has no page to exchange, so an edit there changes
    // nothing.
    if (KindOf(m_hCurrentItem) != kItemPage)
        return;
    const int page = StrToL(property->GetValue().toString(), 10);
    const int old = KeyOf(m_hCurrentItem);
    // Both refusals come before anything is changed, and the cell gets its old page back before
    // the message box opens.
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
    // A known page that is not used has to be among the free ones, which is why neither result is
    // checked for null. Trading the two numbers keeps that true: moving a section from page 3 to
    // page 7 leaves 7 used and 3 free.
    FindPageEntry(m_usedPages, old)->page = static_cast<int16_t>(page);
    FindPageEntry(m_freePages, page)->page = static_cast<int16_t>(old);
    property->SetValue(QString::number(page));
}

// Sets the Modbus length to the full span the VPs now fill, so a shorter one chosen before is
// replaced. If ModbusLengthFor gives a negative number, length and maximum stay as they were and
// the cell is only shown again.
void CScriptDocument::followModbusLength(_tScriptMapObj& o)
{
    const int length = ModbusLengthFor(o);
    if (length >= 0) {
        o.mblen = static_cast<uint16_t>(std::min(length, 0xFFFF));
        // The clamp comes before the maximum is taken from mblen, so that the maximum never
        // reaches past the end of the area either.
        ClampModbusLength(o);
        o.mblenMax = o.mblen;
    }
    setRow(kRowModbusLen, int(o.mblen));
}

// Both the object and the current item must belong together here, as the item's key is rewritten
// to the object's new identifier. Length, label, slave and Modbus address stay with the object.
// freeEntry must be a copy and not a reference into m_freeVps: the loop overwrites that entry, and
// the object would then be given its own old VP back.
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
    // Without this the item would still hold the old identifier, which from now on belongs to a
    // free VP, and the object would no longer be found through its item.
    m_hCurrentItem->setData(static_cast<int>(o.id), kRoleKey);
}

// Reads of the object's old Modbus address follow the object.
void CScriptDocument::moveReads(uint32_t from, uint32_t to)
{
    // A refused or unchanged address ends here, so callers can call this without checking whether
    // the address really moved.
    if (from == to)
        return;
    // Only Reads at exactly the old start address are moved. One that points further into the
    // object's span keeps its address: with the object going from 0x40010 to 0x40020, a Read of
    // 0x40010 follows and one of 0x40012 does not.
    for (_tScriptLgcObj& r : m_logicObjects)
        if (r.cmd == kScriptRead && r.addr == from) {
            r.addr = to;
            RefreshLogicItemEverywhere(r.id);
        }
}

void CScriptDocument::applyVpResource(_tScriptMapObj& o, const QString& value)
{
    // A text that names no data type is ignored, before anything is exchanged.
    const int type = ParseDataType(value);
    if (type < 0)
        return;
    const auto free = std::find_if(m_freeVps.cbegin(), m_freeVps.cend(),
                                   [type](const _tScriptMapObj& e) { return e.type == type; });
    // Without a free VP of that type the object stays what it was.
    if (free != m_freeVps.cend())
        exchangeVp(o, _tScriptMapObj(*free));
    // The cells are written from the object, whether or not a VP was exchanged, so a refused type
    // goes back to the old one in the list. The VP length is settled before followModbusLength,
    // which works from it.
    setRow(kRowVpResource, DataTypeText(o.type));
    fillVpOptions(kRowVpAddress, m_freeVps, o.type);
    setRow(kRowVpAddress, VpAddressText(o.vpaddr));
    setVpLenRowForType(o, true);
    followModbusLength(o);
}

void CScriptDocument::applyVpAddress(_tScriptMapObj& o, const QString& value)
{
    const uint32_t address = typedVp(value);
    // The type has to match too, so picking an address can never change the object's type; that is
    // left to applyVpResource.
    const auto free = std::find_if(m_freeVps.cbegin(), m_freeVps.cend(), [&](const _tScriptMapObj& e) {
        return e.vpaddr == address && e.type == o.type;
    });
    // An address that is not a free VP of the object's type changes
    // nothing.
    if (free != m_freeVps.cend())
        exchangeVp(o, _tScriptMapObj(*free));
    // After an exchange the old address is free and the new one is not, so the options have to be
    // listed again. When nothing matched, the next line puts the object's address back in the
    // cell.
    fillVpOptions(kRowVpAddress, m_freeVps, o.type);
    setRow(kRowVpAddress, VpAddressText(o.vpaddr));
}

void CScriptDocument::applyMapVpLen(_tScriptMapObj& o, CMFCPropertyGridProperty* property)
{
    // First the limit of the type: a typed 300 gives 255 for kScriptN16 and stays 300 for the
    // others at this point. ClampVpLength then shortens the span to what fits before the end of
    // the area.
    o.vplen = static_cast<uint16_t>(
        clampInt(property->GetValue(), 1, o.type == kScriptN16 ? kMaxN16RegisterVpLen : kMaxVpLen));
    ClampVpLength(o);
    setVpLenRowForType(o, false); // a wide VP stays one VP
    followModbusLength(o);
}

void CScriptDocument::applyModbusType(_tScriptMapObj& o, const QString& value)
{
    // A text that names no area changes nothing.
    const int area = ParseModbusArea(value);
    if (area < 0)
        return;
    // Kept for moveReads, which needs the address from before the change to find the Reads that
    // used it.
    const uint32_t old = o.mbaddr;
    o.mbType = static_cast<uint8_t>(area);
    // The 16-bit offset is kept and only the area in front of it changes, so an object at 0x40010
    // stays at offset 0x0010 in its new area. The Modbus length is then worked out anew for that
    // area.
    o.mbaddr = ModbusAddressFrom(o.mbaddr & 0xFFFF, area);
    setVpLenRowForType(o, false);
    followModbusLength(o);
    moveReads(old, o.mbaddr);
}

void CScriptDocument::applyModbusAddress(_tScriptMapObj& o, const QString& value)
{
    const uint32_t old = o.mbaddr;
    // Only the low 16 bits of the typed number count, and the area comes from the object: both
    // 0x10 and 0x40010 typed on a holding register mean 0x40010. Changing the area is left to the
    // Modbus Type cell.
    const uint32_t v = ModbusAddressFrom(static_cast<uint32_t>(ScriptNumber(value)) & 0xFFFF, o.mbType);
    if (ModbusAreaOf(v) < 0)
        showMessage(QStringLiteral("%1 not exist!").arg(hex5(v)));
    else if (FindMapEntry(hex5(v), m_mapObjects, kByModbusAddress, o.slaveID))
        showMessage(QStringLiteral("%1 used!").arg(hex5(v)));
    else
        o.mbaddr = v;
    // Read back from the object, so this shows the new address in its usual form or, after a
    // refusal, the old one.
    setRow(kRowModbusAddress, HexText(o.mbaddr & 0xFFFF, 4));
    // A new address nearer the end of the area leaves less room, so the length may have to shrink
    // even though it was not edited.
    ClampModbusLength(o);
    setRow(kRowModbusLen, int(o.mblen));
    moveReads(old, o.mbaddr);
}

void CScriptDocument::applyMapModbusLen(_tScriptMapObj& o, CMFCPropertyGridProperty* property)
{
    if (const int length = ModbusLengthFor(o); length >= 0)
        o.mblenMax = static_cast<uint16_t>(std::min(length, 0xFFFF));
    // The user may choose fewer registers than the VPs fill but not more: with a maximum of 8, a
    // typed 20 becomes 8 and a typed 0 becomes 1.
    o.mblen = static_cast<uint16_t>(clampInt(property->GetValue(), 1, std::max<int>(1, o.mblenMax)));
    ClampModbusLength(o);
    property->SetValue(int(o.mblen));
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
    // At 0xFFF0 a kScriptN16 span of 20 needs 40 bytes and only 16 are left, so it becomes 8. A
    // span that ends exactly at the boundary also enters here, but the division gives back its own
    // length. At least one VP always remains.
    if (a + bytes * o.vplen > 0xFFFF)
        o.vplen = static_cast<uint16_t>(std::max<uint32_t>(1, b / bytes));
}

void CScriptDocument::ClampModbusLength(_tScriptMapObj& o)
{
    // The span is counted in addresses from the object's offset: at 0xFFFE a length of 5 would run
    // past 0xFFFF and becomes 2. A length of 0 is left alone; at offset 0 the subtraction would
    // wrap around to a huge number, which the second condition catches.
    const uint32_t a = o.mbaddr & 0xFFFF;
    if (a + o.mblen - 1 > 0xFFFF && o.mblen > 0)
        o.mblen = static_cast<uint16_t>(0x10000 - a);
}

void CScriptDocument::applyCommand(_tScriptLgcObj& o, const QString& value)
{
    // A text that names no command leaves the object as it was.
    const int cmd = ParseCommand(value);
    if (cmd < 0)
        return;
    // Set before the options are filled, since the branches below choose by the new command.
    o.cmd = static_cast<uint8_t>(cmd);
    CMFCPropertyGridProperty* variable = FindGridProperty(kRowOperationVariable);
    if (!variable)
        return;
    variable->RemoveAllOptions();
    if (o.cmd == kScriptRead) {
        // A Read's address may be typed, as its list can be cut short at kMaxModbusOptions; a
        // Write's VP is picked from the list.
        variable->AllowEdit(true);
        fillModbusOptions(kRowOperationVariable);
        // The old addr was in the other command's address form, so the first option replaces it.
        // With no map objects there is no option, and addr keeps its number.
        if (variable->GetOptionCount() > 0 && !variable->GetOption(0).isEmpty())
            o.addr = static_cast<uint32_t>(ParseModbusAddress(variable->GetOption(0)));
    } else if (o.cmd == kScriptWrite) {
        variable->AllowEdit(false);
        fillVpOptions(kRowOperationVariable, m_allVps);
        if (variable->GetOptionCount() > 0 && !variable->GetOption(0).isEmpty())
            o.addr = static_cast<uint32_t>(ScriptNumber(variable->GetOption(0)));
        enableRow(kRowVpLen, o.value_type == kValueVariable);
    }
    // Shows the option that addr was just set to. For commands without an operation variable the
    // options were cleared, so the cell becomes empty.
    variable->SetValue(variable->GetOptionCount() > 0 ? variable->GetOption(0) : QString());
}

void CScriptDocument::applyOperationVariable(_tScriptLgcObj& o, CMFCPropertyGridProperty* property)
{
    const QString value = property->GetValue().toString();
    // For a Write the address is a VP and is taken as typed, without a check against m_allVps.
    if (o.cmd != kScriptRead) {
        o.addr = typedVp(value);
        return;
    }
    // Text that is no Modbus address gives a negative number and is dropped without a message; the
    // last line then shows the old address again.
    if (const int64_t e = ParseModbusAddress(value); e >= 0) {
        // The address must lie within some map object's span, whose end is excluded: an object at
        // 0x40010 with a length of 4 accepts 0x40010 to 0x40013 and refuses 0x40014. The sum is
        // made in 64 bits, so it cannot wrap.
        const bool mapped = std::any_of(m_mapObjects.cbegin(), m_mapObjects.cend(), [e](const _tScriptMapObj& m) {
            return e >= m.mbaddr && e < int64_t(m.mbaddr) + m.mblen;
        });
        if (mapped && !ModbusAddressText(static_cast<uint32_t>(e)).isEmpty())
            o.addr = static_cast<uint32_t>(e);
        else
            showMessage(QStringLiteral("%1 not exist!").arg(hex5(static_cast<uint32_t>(e))));
    }
    property->SetValue(ModbusAddressText(o.addr));
}

void CScriptDocument::applyValueType(_tScriptLgcObj& o, const QString& value)
{
    // These are the words of the cell's options, the same in every language. Anything else returns
    // before the operand is touched.
    if (value == QLatin1String("const")) {
        o.value_type = kValueConst;
        enableRow(kRowVpLen, false);
    } else if (value == QLatin1String("variable")) {
        o.value_type = kValueVariable;
        enableRow(kRowVpLen, o.cmd == kScriptWrite);
    } else {
        return;
    }
    CMFCPropertyGridProperty* operand = FindGridProperty(kRowOperationValue);
    if (!operand)
        return;
    operand->RemoveAllOptions();
    if (o.value_type == kValueConst) {
        // The constant is a field of its own, so it returns unchanged after a change to variable
        // and back.
        operand->SetValue(QString::number(o.constValue));
    } else {
        // A change to variable starts at the first VP of the project and does not return to an
        // earlier choice. Without any VPs the stored address is kept and shown.
        fillVpOptions(kRowOperationValue, m_allVps);
        if (operand->GetOptionCount() > 0)
            o.vpaddr_val = static_cast<uint32_t>(ScriptNumber(operand->GetOption(0)));
        operand->SetValue(VpAddressText(o.vpaddr_val));
    }
}

void CScriptDocument::applyOperationValue(_tScriptLgcObj& o, const QString& value)
{
    // A constant is read as a decimal number, a variable as a VP address. value_type decides which
    // field is written, and the other keeps its value.
    if (o.value_type == kValueConst)
        o.constValue = StrToL(value, 10);
    else
        o.vpaddr_val = typedVp(value);
}

void CScriptDocument::applyDefaultSlave(CMFCPropertyGridProperty* property)
{
    const uint8_t slave = static_cast<uint8_t>(clampInt(property->GetValue(), 1, 247));
    // Written back at once, so that a number out of range shows as what was taken: 300 becomes 247
    // and 0 becomes 1.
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
    // OnPropertyChanged refreshes just the selected object's items, and here the settings are
    // selected, so the items of the changed objects are refreshed from this rule.
    refreshObjectItems();
}
