/*
 * Edits the page functions of one work area through a list and a property grid. Selecting a row
 * looks its function up by the id kept with the row, stores it in m_pCurrent and builds the grid
 * from it. A commit in the grid writes straight into that function, and a change of the operation
 * or the VP builds the grid again, since the other rows depend on them. Nothing is buffered, so
 * closing the dialog has nothing left to apply. m_pCurrent is borrowed from the work area's
 * element table and is dropped when its function is removed.
 */
#include "script/dialogs/CDlgPageEvent.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/text/TypedText.h"
#include "fw/ui/DialogHook.h"
#include "fw/ui/PropertyGridView.h"
#include "page/CPageServices.h"
#include "page/HashEscapes.h"
#include "project/CDeviceModelTable.h"
#include "properties/CPropertiesWnd.h"
#include "script/PageFunctionRules.h"
#include "script/dialogs/CExListCtrl.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using fw::CMFCPropertyGridProperty;

namespace {

// Numbers of the Dialog texts; the last three make up the message that reports a corrected value.
enum : int {
    kTextFunctionsList = 25, kTextFunctionName = 26, kTextFunctionProperties = 27, kTextAdd = 28, kTextClose = 85,
    kTextInputInvalid = 206, kTextOriginal = 207, kTextCorrected = 208,
};
// Numbers of the Context texts, a table apart from the Dialog texts, so equal numbers in the two
// would not clash.
enum : int { kContextDelete = 8, kContextPageFunction = 10 };
constexpr int kGridNone = 5;

CProjectManager& project() { return theApp.m_projectManager; }
const QString& noneText() { return theApp.m_Multilingual.Grid(kGridNone); }

// The function's VP as the grid shows it: the VP's name in the address
// form the project shows, "None" for a VP the project does not hold.
QString shownVp(const QString& address)
{
    const CAddress* vp = project().m_addressTable.FindAddress(address);
    if (!vp || vp == CAddressTable::SystemRegisterMarker())
        return noneText();
    // Only the area display mode converts the name; in other modes it is shown as the address
    // table holds it.
    return project().g_VpDisplayMode == kVpDisplayArea ? VpAddressToDisplay(vp->GetName()) : vp->GetName();
}

// Lets FillVpOptions, which writes to a COptionPropertyTarget, fill the drop-down of a grid row.
// It only borrows the row.
struct GridOptions : COptionPropertyTarget {
    explicit GridOptions(CMFCPropertyGridProperty* p) : property(p) {}
    void AddOption(const QString& text) override { property->AddOption(text); }
    CMFCPropertyGridProperty* property;
};

// The answer depends on the operation and on the VP together, so it has to be asked again after
// either one changes.
bool valueIsNumber(const CPageEvent& f)
{
    return PageFunctionValueIsNumber(TouchActionCode(f.m_strCall), f.m_strVpAddress);
}

// A value typed as a text (before its operation or VP made it a number) is
// read as the number it now is.
void readValueAsNumber(CPageEvent& f)
{
    // A text value is left alone. For a number the full-width forms are turned into ASCII first,
    // so the escapes are decoded from ASCII text.
    if (valueIsNumber(f))
        f.m_strValue = DecodeHashEscapesW(fw::AsciiNumberForms(f.m_strValue));
}

// The areas are bits and can be combined; 0 leaves "None" as the only choice. "None" goes in first
// whatever the areas, so the list offers a way to clear the VP. The order after it is fixed:
// string, N32, N64, N16.
void fillVpList(CMFCPropertyGridProperty* property, unsigned areas)
{
    property->RemoveAllOptions();
    property->AddOption(noneText());
    GridOptions target(property);
    const CProjectManager& p = project();
    if (areas & kPageFunctionStringVps)
        p.FillVpOptions(p.GetVpStringList(), target);
    if (areas & kPageFunctionN32Vps)
        p.FillVpOptions(p.GetVpN32List(), target);
    if (areas & kPageFunctionN64Vps)
        p.FillVpOptions(p.GetVpN64List(), target);
    if (areas & kPageFunctionN16Vps)
        p.FillVpOptions(p.GetVpN16List(), target);
}

// The tag becomes the row's data. OnPropertyChanged switches on it and GridRow searches by it, so
// neither depends on the row's name or position.
CMFCPropertyGridProperty* textRow(const QString& name, const QString& value, const QString& description, int tag)
{
    return new CMFCPropertyGridProperty(name, QVariant(value), description, static_cast<fw::DWORD_PTR>(tag));
}

} // namespace

CDlgPageEvent::CDlgPageEvent(CWorkArea* area, QWidget* parent)
    : QDialog(parent), m_pWorkArea(area), m_list(new CExListCtrl(this)), m_gridView(new fw::CPropertyGridView(this)),
      m_boxList(new QGroupBox(this)), m_boxProperties(new QGroupBox(this)), m_btnAdd(new QPushButton(this)),
      m_btnDelete(new QPushButton(this)), m_btnClose(new QPushButton(this))
{
    setObjectName(QStringLiteral("PageFunctions337"));
    m_list->setObjectName(QStringLiteral("FunctionList1035"));
    m_gridView->setObjectName(QStringLiteral("FunctionGrid1058"));

    m_list->InsertColumn(0, QStringLiteral("ID"), 100);
    m_list->InsertColumn(1, QString(), 222);
    // Any row, but only the name column: the id in column 0 stays out of reach of the in-place
    // edit.
    m_list->EnableEditing(true, -1, 1);
    m_list->m_pfnChanged = [this](int row, int column, const QString& text) { OnRename(row, column, text); };
    m_list->setMinimumSize(340, 330);
    m_list->installEventFilter(this);
    // This also fires when the selection becomes empty; the row is then -1 and ShowRow empties the
    // grid.
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this]() { ShowRow(m_list->GetFirstSelectedRow()); });

    m_grid.EnableHeaderCtrl(true, QStringLiteral("Property"), QStringLiteral("Value"));
    m_grid.SetChangeHandler([this](fw::CMFCPropertyGridCtrl*, CMFCPropertyGridProperty* p) { OnPropertyChanged(p); });
    m_gridView->SetGrid(&m_grid);
    m_gridView->setMinimumSize(320, 340);

    auto* listLayout = new QVBoxLayout(m_boxList);
    listLayout->addWidget(m_list, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addStretch(1);
    listButtons->addWidget(m_btnAdd);
    listButtons->addWidget(m_btnDelete);
    listLayout->addLayout(listButtons);
    auto* gridLayout = new QVBoxLayout(m_boxProperties);
    gridLayout->addWidget(m_gridView, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_boxList, 1);
    boxes->addWidget(m_boxProperties, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes, 1);
    layout->addLayout(closeRow);
    // No button takes Enter: it ends a name's edit in the list.
    for (QPushButton* b : {m_btnAdd, m_btnDelete, m_btnClose})
        b->setAutoDefault(false);
    connect(m_btnAdd, &QPushButton::clicked, this, &CDlgPageEvent::OnAdd);
    connect(m_btnDelete, &QPushButton::clicked, this, &CDlgPageEvent::OnDelete);
    // The edits are already in the functions, so this one button is enough and there is nothing to
    // cancel.
    connect(m_btnClose, &QPushButton::clicked, this, [this]() { done(IDOK); });

    fillList();
    buildGrid(nullptr);
    applyTexts();
}

// The dialog lives on the stack while DoModal runs and keeps only a pointer to the area, which
// must outlast the call.
void CDlgPageEvent::Run(CWorkArea& area)
{
    CDlgPageEvent dialog(&area);
    fw::DoModal(dialog);
}

void CDlgPageEvent::applyTexts()
{
    const CMultilingual& t = theApp.m_Multilingual;
    setWindowTitle(t.Context(kContextPageFunction));
    m_boxList->setTitle(t.Dialog(kTextFunctionsList));
    m_boxProperties->setTitle(t.Dialog(kTextFunctionProperties));
    m_btnAdd->setText(t.Dialog(kTextAdd));
    m_btnDelete->setText(t.Context(kContextDelete));
    m_btnClose->setText(t.Dialog(kTextClose));
    // The header item exists because the constructor inserted both columns before it called this
    // method.
    m_list->horizontalHeaderItem(1)->setText(t.Dialog(kTextFunctionName));
}

void CDlgPageEvent::fillList()
{
    m_list->DeleteAllItems();
    if (!m_pWorkArea)
        return;
    // The id goes into the row twice: as the visible text and as the row's data, which is what the
    // lookups read.
    for (const CPageEvent* f : m_pWorkArea->m_elementTable.GetPageFunctions())
        m_list->AppendRow({QString::number(f->m_nEventId), f->m_strName}, f->m_nEventId);
}

// Goes by the id kept with the row, not by the row's position, so the list and the element table
// need not share an order. Row -1 (no selection) and rows past the end give null.
CPageEvent* CDlgPageEvent::functionOfRow(int row) const
{
    if (!m_pWorkArea || row < 0 || row >= m_list->rowCount())
        return nullptr;
    return m_pWorkArea->m_elementTable.FindPageFunction(static_cast<int>(m_list->GetItemData(row)));
}

void CDlgPageEvent::OnAdd()
{
    if (!m_pWorkArea)
        return;
    // A negative id means that no function was added; the list then gets no row and the project is
    // not marked as modified.
    const int id = m_pWorkArea->m_elementTable.AddPageFunction();
    if (id < 0)
        return;
    // The row names it with a blank; the function's stored name has none.
    m_list->AppendRow({QString::number(id), QStringLiteral("Function %1").arg(id)}, id);
    NoteProjectModified();
}

void CDlgPageEvent::OnDelete()
{
    const int row = m_list->GetFirstSelectedRow();
    if (!m_pWorkArea || row < 0)
        return;
    // The table goes first: if it refuses, the row, the grid and the modified mark stay as they
    // are.
    if (!m_pWorkArea->m_elementTable.RemovePageFunction(static_cast<int>(m_list->GetItemData(row))))
        return;
    // The function shown has just been removed, so the pointer is dropped before the list and the
    // grid are touched.
    m_pCurrent = nullptr;
    m_list->DeleteItem(row);
    buildGrid(nullptr);
    NoteProjectModified();
}

void CDlgPageEvent::OnRename(int row, int column, const QString& text)
{
    if (column != 1)
        return;
    // The list calls this before the cell takes the new text. The function is found by its id, so
    // the old name plays no part.
    if (CPageEvent* f = functionOfRow(row)) {
        f->m_strName = text;
        NoteProjectModified();
    }
}

void CDlgPageEvent::ShowRow(int row)
{
    // Set before the grid is built, so a later commit is written to the function the grid shows.
    m_pCurrent = functionOfRow(row);
    buildGrid(m_pCurrent);
}

// Makes all rows anew on every call, so a row that a caller held before is no longer part of the
// grid. With no function the code is 0, and the tests on f keep the editable rows disabled.
void CDlgPageEvent::buildGrid(const CPageEvent* f)
{
    m_grid.RemoveAll();
    auto* id = textRow(QStringLiteral("ID"), f ? QString::number(f->m_nEventId) : QString(), QString(), kRowId);
    id->Enable(false);
    m_grid.AddProperty(id, false, false);

    auto* call = textRow(QStringLiteral("Call"), f ? CPropertiesWnd::GetCallTextFromKey(f->m_strCall) : noneText(),
                         QStringLiteral("Page Call Event"), kRowCall);
    // The device model decides which operations are offered, so the list is asked for on each
    // build.
    const bool bitN = CDeviceModelTable::IsBitNModel(project().m_config.m_strDeviceModel);
    for (const QString& key : PageFunctionCallKeys(bitN))
        call->AddOption(CPropertiesWnd::GetCallTextFromKey(key));
    // Picked from the list only, because the commit has to translate the text back into an
    // operation key.
    call->AllowEdit(false);
    call->Enable(f != nullptr);
    m_grid.AddProperty(call, false, false);

    const int code = f ? TouchActionCode(f->m_strCall) : 0;
    const PageFunctionFields fields = PageFunctionFieldsOfCode(code);
    auto* vp = textRow(QStringLiteral("VP Address"), noneText(), QStringLiteral("Event VP"), kRowVpAddress);
    fillVpList(vp, fields.vpAreas);
    // A VP may be typed as into the VP rows of the properties grid: either
    // display form, in ASCII or an input method's full-width forms; the
    // change handler reads it or refuses it with a line.
    vp->AllowEdit(true);
    // An operation that takes no VP shows "None" here even while the function still stores an
    // address.
    if (f && fields.vpAreas != 0)
        vp->SetValue(shownVp(f->m_strVpAddress));
    vp->Enable(f && fields.vpAreas != 0);
    m_grid.AddProperty(vp, false, false);

    // "None" shows no value; the function keeps its text.
    auto* value = textRow(QStringLiteral("Value"), f && fields.vpAreas != 0 ? f->m_strValue : QString(), QString(),
                          kRowValue);
    value->Enable(f && fields.valueEditable);
    m_grid.AddProperty(value, false, false);

    auto* compileAs = textRow(QStringLiteral("Compile As"), QStringLiteral("Auto"), QStringLiteral("Auto_vp_mode"),
                              kRowCompileAs);
    // A fixed display: no field of the function stands behind this row, and OnPropertyChanged has
    // no case for it.
    compileAs->Enable(false);
    m_grid.AddProperty(compileAs, false, false);

    // The row exists for this one operation only, so GridRow(kRowBitPosition) finds nothing for
    // the others. A stored position outside 0 to 63 is shown as 0 without being changed: 70
    // appears as 0, and the function keeps 70 until the row is edited.
    if (f && code == TouchActionCode(QStringLiteral("bitn(VP) := LSB(Value)"))) {
        const int bit = f->m_nBitPosition >= 0 && f->m_nBitPosition <= 63 ? f->m_nBitPosition : 0;
        auto* position = new CMFCPropertyGridProperty(QStringLiteral("Bit Position"), QVariant(bit), QString(),
                                                      static_cast<fw::DWORD_PTR>(kRowBitPosition));
        position->EnableSpinControl(true, 0, 63);
        m_grid.AddProperty(position, false, false);
    }
    m_grid.NotifyStructureChanged();
    // 80 pixels, or what the longest name needs in the font in use.
    const int nameWidth = m_gridView->fontMetrics().horizontalAdvance(QStringLiteral("Bit Position")) +
                          m_gridView->indentation() + 12;
    // With a name of 70 pixels and an indentation of 20 the column gets 102; a name of 40 would
    // need 72, so the 80 applies.
    m_gridView->setColumnWidth(0, std::max(80, nameWidth));
}

// Works in a fixed order: the VP text is read first, then the project is marked as modified, then
// the function is written. The cases that build the grid again do not touch the committed row
// afterwards.
void CDlgPageEvent::OnPropertyChanged(CMFCPropertyGridProperty* property)
{
    CPageEvent* f = m_pCurrent;
    if (!property || !f)
        return;
    const QString text = property->GetValue().toString();
    const int row = static_cast<int>(property->GetData());
    QString address;
    // The row is tested first, so TakeVpOfGrid sees only VP texts; for the other rows the address
    // stays empty and unused.
    if (row == kRowVpAddress && !CPropertiesWnd::TakeVpOfGrid(text, &address)) {
        // A text that names no VP (an area number past the end of its area
        // among them) is refused with a line; the row shows the function's
        // VP again, and nothing changed.
        buildGrid(f);
        return;
    }
    NoteProjectModified();
    switch (row) {
    case kRowCall:
        f->m_strCall = CPropertiesWnd::GetCallKeyFromText(text);
        // Has to follow the new operation, since that decides whether the value counts as a
        // number. The rebuild then offers the VPs that suit the operation.
        readValueAsNumber(*f);
        buildGrid(f);
        break;
    case kRowVpAddress:
        // "None" is stored as the plain word; a real address goes through SetPageFunctionVp.
        if (address == QLatin1String("None"))
            f->m_strVpAddress = address;
        else
            SetPageFunctionVp(*f, address);
        readValueAsNumber(*f);
        buildGrid(f);
        break;
    case kRowValue: {
        // A number typed through an input method ("１２３", "－５", "１。５")
        // is read in ASCII, as the number fields read it; the module reads
        // no other digits. A text value stays as typed.
        const QString typed = valueIsNumber(*f) ? fw::AsciiNumberForms(text) : text;
        const QString corrected = DecodeHashEscapesW(typed);
        // Compared with the ASCII form, so only a change made by the escape decoding raises the
        // message. Typing "１２３" gives 123 in both, and no message appears.
        if (corrected != typed) {
            const CMultilingual& t = theApp.m_Multilingual;
            fw::MessageBox(this, t.Dialog(kTextInputInvalid) + t.Dialog(kTextOriginal) + text + QStringLiteral("\r\n") +
                                     t.Dialog(kTextCorrected) + corrected + QStringLiteral("\r\n"));
        }
        // Compared with the text as entered, so the row is also updated after a silent change: the
        // "１２３" of the example is replaced by 123.
        if (corrected != text) {
            property->SetValue(corrected);
            property->Redraw();
        }
        f->m_strValue = corrected;
        break;
    }
    case kRowBitPosition: f->m_nBitPosition = property->GetValue().toInt(); break;
    default: break;
    }
}

// Delete removes the function only while no name is being edited; during an edit the key is left
// to its normal handling. Returning true keeps the list from acting on the same key press.
bool CDlgPageEvent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !m_list->IsEditing()) {
        OnDelete();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
