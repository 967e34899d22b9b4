// The page context dialog: the page's initial VP values listed, added from
// the project's VPs of a type, edited in place and deleted, each row acting
// on its own entry, in the form the resource tree shows VPs in.
#include "dialogs/CDlgVPInfo.h"
#include "canvas/CWorkArea.h"
#include "project/VpAddressForms.h"
#include "script/dialogs/CExListCtrl.h"

#include "../script/ListTesting.h"
#include "DialogTestSupport.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace c_dlgvp_info_test {

namespace {

struct ContextProject : ScriptedDialogs {
    CProjectManager& p = theApp.m_projectManager;
    ContextProject()
    {
        addVpsOfEveryKind(p);
        p.m_bModified = 0;
    }
    ~ContextProject()
    {
        p.m_addressTable.RemoveAll();
        p.m_bModified = 0;
    }
};

QStringList rows(const CExListCtrl& list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.GetItemText(r, c);
        out << cells.join('|');
    }
    return out;
}

QStringList records(const CWorkArea& area)
{
    QStringList out;
    for (const CVPElement* v : area.m_vpManager.GetValues())
        out << QString("%1|%2|%3|%4").arg(v->m_nTag).arg(v->m_nKind).arg(v->m_strVP, v->m_strValue);
    return out;
}

QStringList names(const QList<CAddress*>& list)
{
    QStringList out;
    for (const CAddress* a : list)
        out << a->GetName();
    return out;
}

void useVp(CDlgVPInfo& d, int type, int row)
{
    d.TypeBox()->setCurrentIndex(type);
    d.AvailableList()->selectRow(row);
    d.OnUseVp();
}

} // namespace

TEST(PageContextDialog, AnEmptyPageOffersThe32BitVariables)
{
    ContextProject project;
    CWorkArea area;
    CDlgVPInfo dialog(&area);
    EXPECT_EQ(dialog.windowTitle(), "Page Context");
    EXPECT_EQ(dialog.PageList()->rowCount(), 0);
    EXPECT_EQ(dialog.TypeBox()->currentText(), "32bit Numberical Variables");
    const QStringList n32 = names(project.p.GetVpN32List());
    EXPECT_EQ(rows(*dialog.AvailableList()), n32);
    EXPECT_TRUE(n32.contains("0x02FFE0_Timer0")) << "the built-in timers are offered";
    // The types in order; 16-bit and bitmap VPs are never offered.
    ASSERT_EQ(dialog.TypeBox()->count(), 3);
    EXPECT_EQ(dialog.TypeBox()->itemText(1), "String Variables");
    EXPECT_EQ(dialog.TypeBox()->itemText(2), "64bit Numberical Variables");
    dialog.TypeBox()->setCurrentIndex(1);
    EXPECT_EQ(rows(*dialog.AvailableList()), names(project.p.GetVpStringList()));
    dialog.TypeBox()->setCurrentIndex(2);
    EXPECT_EQ(rows(*dialog.AvailableList()), names(project.p.GetVpN64List()));
    // No row selected: neither list has a menu.
    EXPECT_TRUE(dialog.ContextMenuOf(dialog.PageList()).isEmpty());
    EXPECT_TRUE(dialog.ContextMenuOf(dialog.AvailableList()).isEmpty());
    dialog.AvailableList()->selectRow(0);
    EXPECT_EQ(dialog.ContextMenuOf(dialog.AvailableList()), QStringList{"Use VP"});
}

TEST(PageContextDialog, UsedVpsGoToTheHeadOfThePageList)
{
    ContextProject project;
    CWorkArea area;
    CDlgVPInfo dialog(&area);
    const QString n32 = project.p.GetVpN32List().value(1)->GetName();
    const QString str = project.p.GetVpStringList().value(1)->GetName();
    const QString n64 = project.p.GetVpN64List().value(0)->GetName();
    useVp(dialog, 0, 1);
    useVp(dialog, 1, 1);
    useVp(dialog, 2, 0);
    useVp(dialog, 0, 1); // the same VP again
    EXPECT_EQ(rows(*dialog.PageList()),
              (QStringList{"32bit Numberical Variables|" + n32 + "|", "String Variables|" + str + "|",
                           "64bit Numberical Variables|" + n64 + "|", "32bit Numberical Variables|" + n32 + "|"}));
    // Numbered per type; the newest first in the page's list.
    EXPECT_EQ(records(area), (QStringList{"1|110|" + n32 + "|", "0|111|" + n64 + "|", "0|112|" + str + "|",
                                          "0|110|" + n32 + "|"}));
    EXPECT_EQ(project.p.m_bModified, 1);
    // Opened again: the page's order.
    CDlgVPInfo again(&area);
    EXPECT_EQ(rows(*again.PageList()).first(), "32bit Numberical Variables|" + n32 + "|");
    EXPECT_EQ(rows(*again.PageList()).last(), "32bit Numberical Variables|" + n32 + "|");
    EXPECT_EQ(rows(*again.PageList()).value(1), "64bit Numberical Variables|" + n64 + "|");
    // Without a selection nothing is used.
    dialog.AvailableList()->clearSelection();
    dialog.OnUseVp();
    EXPECT_EQ(area.m_vpManager.GetValues().size(), 4);
}

TEST(PageContextDialog, EachRowEditsAndDeletesItsOwnEntry)
{
    ContextProject project;
    CWorkArea area;
    CDlgVPInfo dialog(&area);
    dialog.resize(520, 560);
    dialog.show();
    QApplication::processEvents();
    const QString vp = project.p.GetVpN32List().value(0)->GetName();
    useVp(dialog, 0, 0);
    useVp(dialog, 0, 0);
    // Both rows show the same VP; the second row is the older entry.
    editCell(*dialog.PageList(), 1, 2, "2");
    editCell(*dialog.PageList(), 0, 2, "1");
    EXPECT_EQ(records(area), (QStringList{"1|110|" + vp + "|2", "0|110|" + vp + "|1"}));
    EXPECT_EQ(rows(*dialog.PageList()),
              (QStringList{"32bit Numberical Variables|" + vp + "|1", "32bit Numberical Variables|" + vp + "|2"}));
    // The value reaches the page and shows when the dialog opens again.
    {
        CDlgVPInfo again(&area);
        EXPECT_EQ(rows(*again.PageList()),
                  (QStringList{"32bit Numberical Variables|" + vp + "|2", "32bit Numberical Variables|" + vp + "|1"}));
    }
    // The first row goes with its own entry, the older one.
    dialog.PageList()->selectRow(0);
    EXPECT_EQ(dialog.ContextMenuOf(dialog.PageList()), QStringList{"Delete"});
    dialog.OnDeleteVp();
    EXPECT_EQ(records(area), QStringList{"1|110|" + vp + "|2"});
    EXPECT_EQ(rows(*dialog.PageList()), QStringList{"32bit Numberical Variables|" + vp + "|2"});
    EXPECT_TRUE(project.lines.isEmpty());
}

TEST(PageContextDialog, AnEntryGoneFromThePageIsReported)
{
    ContextProject project;
    CWorkArea area;
    CDlgVPInfo dialog(&area);
    useVp(dialog, 0, 0);
    area.m_vpManager.Reset();
    dialog.PageList()->selectRow(0);
    dialog.OnDeleteVp();
    EXPECT_EQ(project.lines, QStringList{"ERROR:Delete VP failed !"});
    EXPECT_EQ(dialog.PageList()->rowCount(), 1) << "the row stays";
    // An edit of such a row changes no entry.
    dialog.OnValueEdited(0, 2, "x");
    EXPECT_TRUE(area.m_vpManager.GetValues().isEmpty());
}

TEST(PageContextDialog, AnEntryOfAnUnknownTypeIsShownButNotEdited)
{
    ContextProject project;
    CWorkArea area;
    auto* odd = new CVPElement;
    odd->m_nKind = 5;
    odd->m_strVP = "0x020000";
    odd->m_strValue = "old";
    area.m_vpManager.AddValue(odd);
    CDlgVPInfo dialog(&area);
    EXPECT_EQ(rows(*dialog.PageList()), QStringList{"|0x020000|old"});
    dialog.OnValueEdited(0, 2, "new");
    EXPECT_EQ(odd->m_strValue, "old");
}

TEST(PageContextDialog, WithoutAPageNothingIsAdded)
{
    ContextProject project;
    CDlgVPInfo dialog(nullptr);
    EXPECT_EQ(dialog.PageList()->rowCount(), 0);
    EXPECT_GT(dialog.AvailableList()->rowCount(), 0);
    dialog.AvailableList()->selectRow(0);
    dialog.OnUseVp();
    EXPECT_EQ(dialog.PageList()->rowCount(), 0);
}

// In the area display form both lists show the VPs in that form, as the
// resource tree does; the page keeps the hex form.
TEST(PageContextDialog, TheAreaFormShowsWhereTheTreeShowsIt)
{
    ContextProject project;
    const int mode = project.p.g_VpDisplayMode;
    project.p.g_VpDisplayMode = kVpDisplayArea;
    CWorkArea area;
    auto* kept = new CVPElement;
    kept->m_nKind = CVPElement::kNumber32;
    kept->m_strVP = "0x020004";
    kept->m_strValue = "7";
    area.m_vpManager.AddValue(kept);
    CDlgVPInfo dialog(&area);
    EXPECT_EQ(rows(*dialog.PageList()), QStringList{"32bit Numberical Variables|1:0x0002|7"});
    QStringList shown;
    for (const CAddress* a : project.p.GetVpN32List())
        shown << a->GetDisplayName();
    EXPECT_EQ(rows(*dialog.AvailableList()), shown);
    EXPECT_TRUE(shown.contains("1:0x7FF0_Timer0"));
    const QString vp = project.p.GetVpN32List().value(1)->GetName();
    useVp(dialog, 0, 1);
    EXPECT_EQ(area.m_vpManager.GetValues().first()->m_strVP, vp);
    EXPECT_EQ(rows(*dialog.PageList()).last(), "32bit Numberical Variables|" + VpAddressToDisplay(vp) + "|");
    dialog.TypeBox()->setCurrentIndex(1);
    useVp(dialog, 1, 0);
    EXPECT_EQ(area.m_vpManager.GetValues().first()->m_strVP, project.p.GetVpStringList().value(0)->GetName());
    // In the hex form the lists show the page's texts.
    project.p.g_VpDisplayMode = kVpDisplayHex;
    CDlgVPInfo hex(&area);
    EXPECT_EQ(rows(*hex.PageList()).last(), "32bit Numberical Variables|0x020004|7");
    EXPECT_EQ(rows(*hex.AvailableList()), names(project.p.GetVpN32List()));
    project.p.g_VpDisplayMode = mode;
}

} // namespace c_dlgvp_info_test
