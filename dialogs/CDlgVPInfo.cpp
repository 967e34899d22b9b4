/*
 * Edits the VP entries of one page directly in the work area, next to a list of the project's VPs
 * to pick from. Each list has a parallel container in row order: m_rowRecords leads from a page
 * row to its entry, m_availableVps from an available row to the VP's stored name. The shown text
 * may be in another form, so edits go through these containers and not through the cells. Adding,
 * deleting and changing a value each mark the project as modified once they have taken effect.
 */
#include "dialogs/CDlgVPInfo.h"

#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/ui/DialogHook.h"
#include "page/CPageServices.h"
#include "project/VpAddressForms.h"
#include "script/dialogs/CExListCtrl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum : int { kContextDelete = 8, kContextUseVp = 31 };
enum : int { kOutputDeleteFailed = 26 };

struct VpType {
    const char* text;
    int code;
};
// In the order of the type list.
constexpr VpType kTypes[] = {
    {"32bit Numberical Variables", CVPElement::kNumber32},
    {"String Variables", CVPElement::kString},
    {"64bit Numberical Variables", CVPElement::kNumber64},
};

const VpType* typeOfCode(int code)
{
    for (const VpType& t : kTypes)
        if (t.code == code)
            return &t;
    return nullptr;
}

// A VP text in the form the resource tree shows it; the page keeps the hex
// form.
QString shownVp(const QString& text)
{
    // Converts for display only; the record's own text is not touched.
    return theApp.m_projectManager.g_VpDisplayMode == kVpDisplayArea ? VpAddressToDisplay(text) : text;
}

} // namespace

CDlgVPInfo::CDlgVPInfo(CWorkArea* area, QWidget* parent)
    : QDialog(parent), m_pWorkArea(area), m_lstPageVps(new CExListCtrl(this)), m_lstAvailable(new CExListCtrl(this)),
      m_cbType(new QComboBox(this)), m_btnClose(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("PageContext322"));
    setWindowTitle(QStringLiteral("Page Context"));
    m_lstPageVps->setObjectName(QStringLiteral("PageVps1014"));
    m_lstAvailable->setObjectName(QStringLiteral("AvailableVps1013"));
    m_cbType->setObjectName(QStringLiteral("Type1017"));

    m_lstPageVps->InsertColumn(0, QStringLiteral("Type"), 70);
    m_lstPageVps->InsertColumn(1, QStringLiteral("Variables (VP)"), 140);
    m_lstPageVps->InsertColumn(2, QStringLiteral("Value"), 170);
    m_lstPageVps->EnableEditing(true, -1, 2);
    // The list reports a finished edit through this callback, which stores the text in the page
    // entry.
    m_lstPageVps->m_pfnChanged = [this](int row, int column, const QString& text) {
        OnValueEdited(row, column, text);
    };
    m_lstAvailable->InsertColumn(0, QStringLiteral("Variables (VP)"), 500);
    for (const VpType& t : kTypes)
        m_cbType->addItem(QString::fromLatin1(t.text));
    // Chosen before the signal is connected; the first fill of the available list comes from
    // fillPageVps at the end of the constructor.
    m_cbType->setCurrentIndex(0);
    for (CExListCtrl* list : {m_lstPageVps, m_lstAvailable}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& at) { showContextMenu(list, at); });
    }
    connect(m_lstAvailable, &QTableWidget::cellDoubleClicked, this, [this](int, int) { OnUseVp(); });
    connect(m_cbType, &QComboBox::currentIndexChanged, this, [this](int) { OnCbnSelchangeType(); });
    // Keeps Enter, which also ends an edit in a cell, from pressing Close.
    m_btnClose->setAutoDefault(false);
    connect(m_btnClose, &QPushButton::clicked, this, [this]() { done(IDOK); });

    m_lstPageVps->setMinimumSize(400, 180);
    m_lstAvailable->setMinimumSize(400, 180);
    auto* available = new QGroupBox(QStringLiteral("Available Variables (VP)"), this);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Type:"), available));
    typeRow->addWidget(m_cbType, 1);
    auto* availableLayout = new QVBoxLayout(available);
    availableLayout->addLayout(typeRow);
    availableLayout->addWidget(m_lstAvailable, 1);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lstPageVps, 1);
    layout->addWidget(available, 1);
    layout->addLayout(closeRow);

    fillPageVps();
}

void CDlgVPInfo::Run(CWorkArea& area)
{
    CDlgVPInfo dialog(&area);
    fw::DoModal(dialog);
}

QString CDlgVPInfo::TypeText(int typeCode)
{
    const VpType* t = typeOfCode(typeCode);
    // An entry of an unknown type is still listed, with an empty type cell; OnValueEdited then
    // takes no value for it.
    return t ? QString::fromLatin1(t->text) : QString();
}

int CDlgVPInfo::TypeCodeAt(int position)
{
    // Gives -1 for a position outside the table, such as the -1 of a box with nothing selected.
    return position >= 0 && position < static_cast<int>(std::size(kTypes)) ? kTypes[position].code : -1;
}

void CDlgVPInfo::fillPageVps()
{
    m_lstPageVps->DeleteAllItems();
    // Cleared together with the rows, as row n and m_rowRecords[n] have to mean the same entry.
    m_rowRecords.clear();
    if (m_pWorkArea)
        for (CVPElement* record : m_pWorkArea->m_vpManager.GetValues())
            appendPageRow(record);
    // Fills the available list too, with or without a work area.
    OnCbnSelchangeType();
}

void CDlgVPInfo::appendPageRow(CVPElement* record)
{
    m_lstPageVps->AppendRow({TypeText(record->m_nKind), shownVp(record->m_strVP), record->m_strValue});
    // Each appended row needs its record appended as well, or later rows would lead to the wrong
    // entries.
    m_rowRecords.push_back(record);
}

CVPElement* CDlgVPInfo::recordOfRow(int row) const
{
    if (!m_pWorkArea || row < 0 || row >= static_cast<int>(m_rowRecords.size()))
        return nullptr;
    CVPElement* record = m_rowRecords[static_cast<size_t>(row)];
    // The stored pointer is only compared with those the page holds now, not followed, so an entry
    // removed from the page elsewhere gives null instead of a stale record.
    return m_pWorkArea->m_vpManager.GetValues().contains(record) ? record : nullptr;
}

void CDlgVPInfo::OnCbnSelchangeType()
{
    m_lstAvailable->DeleteAllItems();
    m_availableVps.clear();
    const CProjectManager& p = theApp.m_projectManager;
    const QList<CAddress*>* vps = nullptr;
    switch (TypeCodeAt(m_cbType->currentIndex())) {
    case CVPElement::kNumber32: vps = &p.GetVpN32List(); break;
    case CVPElement::kString: vps = &p.GetVpStringList(); break;
    case CVPElement::kNumber64: vps = &p.GetVpN64List(); break;
    // With no valid type both the list and m_availableVps stay empty, so there is nothing for
    // OnUseVp to pick.
    default: return;
    }
    const bool area = p.g_VpDisplayMode == kVpDisplayArea;
    for (const CAddress* vp : *vps) {
        m_lstAvailable->AppendRow({area ? vp->GetDisplayName() : vp->GetName()});
        // The stored name is kept whatever form the list shows, as this is what goes into the page
        // entry.
        m_availableVps << vp->GetName();
    }
}

void CDlgVPInfo::OnUseVp()
{
    const int row = m_lstAvailable->GetFirstSelectedRow();
    const int code = TypeCodeAt(m_cbType->currentIndex());
    if (row < 0 || row >= m_availableVps.size() || code < 0 || !m_pWorkArea)
        return;
    // Each type draws its tags from a sequence of its own. The code comes from kTypes, so the last
    // branch is the 64-bit type.
    CSequenceFactory& ids = code == CVPElement::kNumber32 ? m_pWorkArea->m_int32VpIds
                            : code == CVPElement::kString ? m_pWorkArea->m_stringVpIds
                                                          : m_pWorkArea->m_int64VpIds;
    auto* record = new CVPElement;
    record->m_nTag = ids.ProduceSequenceID();
    record->m_nKind = code;
    record->m_strVP = m_availableVps[row];
    m_pWorkArea->m_vpManager.AddValue(record);
    // Shown at the end of the page list at once, without a refill. The value starts empty and is
    // typed into the third column afterwards.
    appendPageRow(record);
    NoteProjectModified();
}

void CDlgVPInfo::OnDeleteVp()
{
    const int row = m_lstPageVps->GetFirstSelectedRow();
    if (row < 0 || !m_pWorkArea)
        return;
    CVPElement* record = recordOfRow(row);
    // The entry is removed from the page first; if that fails, the message is printed and the row
    // stays.
    if (m_lstPageVps->GetItemText(row, 1).isEmpty() || !m_pWorkArea->m_vpManager.RemoveRecord(record)) {
        theApp.PrintOutput(theApp.m_Multilingual.Output(kOutputDeleteFailed));
        return;
    }
    // Both erasures use the same row number, so the rows below move up in the table and in
    // m_rowRecords alike.
    m_rowRecords.erase(m_rowRecords.begin() + row);
    m_lstPageVps->DeleteItem(row);
    NoteProjectModified();
}

void CDlgVPInfo::OnValueEdited(int row, int column, const QString& text)
{
    // Only the value column is stored, and only for a row that shows both a type and a VP.
    if (column != 2 || m_lstPageVps->GetItemText(row, 0).isEmpty() || m_lstPageVps->GetItemText(row, 1).isEmpty())
        return;
    if (CVPElement* record = recordOfRow(row)) {
        record->m_strValue = text;
        NoteProjectModified();
    }
}

QStringList CDlgVPInfo::ContextMenuOf(const CExListCtrl* list) const
{
    // The selection decides, as OnUseVp and OnDeleteVp also work on the first selected row.
    if (!list || list->GetFirstSelectedRow() < 0)
        return {};
    const CMultilingual& t = theApp.m_Multilingual;
    return {list == m_lstAvailable ? t.Context(kContextUseVp) : t.Context(kContextDelete)};
}

void CDlgVPInfo::showContextMenu(CExListCtrl* list, const QPoint& at)
{
    const QStringList items = ContextMenuOf(list);
    if (items.isEmpty())
        return;
    QMenu menu(this);
    QAction* item = menu.addAction(items.front());
    // A menu closed without a choice returns null, which differs from the item too. The position
    // of a scrolling widget's context menu signal is relative to its viewport, hence the mapping
    // from there.
    if (menu.exec(list->viewport()->mapToGlobal(at)) != item)
        return;
    if (list == m_lstAvailable)
        OnUseVp();
    else
        OnDeleteVp();
}
