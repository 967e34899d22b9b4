// The page's property set (kind 108): name, identifier and screen size,
// background colour or picture, and the automatic jump. Changes to the
// page are not recorded for undo.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "properties/CMyComboGridProperty.h"
#include "properties/CPropertiesWnd.h"
#include "properties/PaneTexts.h"
#include "properties/PropertySets.h"

#include <algorithm>

using namespace panetext;

namespace {
// The options of a resource list, sorted by identifier.
void fillUnitOptions(CMFCPropertyGridProperty* p, const QList<CUnit*>& list)
{
    std::vector<const CUnit*> sorted(list.begin(), list.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const CUnit* a, const CUnit* b) { return a->m_nId < b->m_nId; });
    for (const CUnit* u : sorted)
        p->AddOption(u->GetName());
}

// The system's button-face colour as 0x00BBGGRR.
uint32_t buttonFaceColour() { return 0xF0F0F0; }
} // namespace

void CPropertiesWnd::BuildPageProperties()
{
    CMFCPropertyGridCtrl& grid = m_wndPropListPage;
    grid.RemoveAll();
    grid.EnableHeaderCtrl(false, QStringLiteral("Property"), QStringLiteral("Value"));
    grid.SetVSDotNetLook();
    grid.MarkModifiedProperties();

    auto* general = new CMFCPropertyGridProperty(QStringLiteral("General"));
    auto* name = new CMyComboGridProperty(QStringLiteral("Name"), QStringLiteral("Page"), QStringLiteral("Name"));
    name->Enable(false);
    general->AddSubItem(name);
    auto* id = new CMyComboGridProperty(QStringLiteral("ID"), QStringLiteral("  "), QStringLiteral("ID"));
    id->Enable(false);
    general->AddSubItem(id);
    auto* width = new CMyComboGridProperty(QStringLiteral("Width"), QStringLiteral("0"), QStringLiteral("the screen width"));
    width->Enable(false);
    general->AddSubItem(width);
    auto* height =
        new CMyComboGridProperty(QStringLiteral("Height"), QStringLiteral("0"), QStringLiteral("the screen height"));
    height->Enable(false);
    general->AddSubItem(height);
    grid.AddProperty(general);

    auto* style = new CMFCPropertyGridProperty(QStringLiteral("Style"));
    auto* colour = new CMyPropertyGridColorProperty(QStringLiteral("Color"), 0xFEC0D2, nullptr,
                                                    QStringLiteral("Page Background Color"));
    colour->EnableOtherButton(QStringLiteral("Others..."));
    colour->EnableAutomaticButton(QStringLiteral("Default"), buttonFaceColour());
    style->AddSubItem(colour);
    auto* image = new CMyComboGridProperty(QStringLiteral("Background Image"), QStringLiteral("None"),
                                           QStringLiteral("Page Background Picture"));
    image->AllowEdit(true);
    image->AddOption(QStringLiteral("None"));
    image->SetPropertyResourceFolder(CProjectManager::GetBkgImagesRelDir());
    style->AddSubItem(image);
    grid.AddProperty(style);

    auto* jump = new CMFCPropertyGridProperty(QStringLiteral("Auto Jump"));
    auto* target = new CMyComboGridProperty(QStringLiteral("Target"), QStringLiteral("None"), QString());
    target->AllowEdit(true);
    target->AddOption(QStringLiteral("None"));
    jump->AddSubItem(target);
    auto* delay = new CMyComboGridProperty(QStringLiteral("Delay(sec)"), QVariant(0), QString::fromUtf8("页面跳转延时"));
    delay->EnableSpinControl(true, 0, 3600);
    jump->AddSubItem(delay);
    grid.AddProperty(jump);
}

void CPropertiesWnd::LoadPageProperties(CWorkArea* page)
{
    if (!page)
        return;
    CMFCPropertyGridCtrl& grid = m_wndPropListPage;
    CMFCPropertyGridProperty* general = grid.GetProperty(0);
    CMFCPropertyGridProperty* style = grid.GetProperty(1);
    CMFCPropertyGridProperty* jump = grid.GetProperty(2);
    if (!general || !style || !jump)
        return;
    CProjectManager& project = theApp.m_projectManager;
    general->GetSubItem(0)->SetValue(page->m_strPageName);
    general->GetSubItem(1)->SetValue(page->m_strPageName.left(6));
    general->GetSubItem(2)->SetValue(QString::number(project.GetScreenWidth()));
    general->GetSubItem(3)->SetValue(QString::number(project.GetScreenHeight()));

    auto* colour = dynamic_cast<CMyPropertyGridColorProperty*>(style->GetSubItem(0));
    if (colour) {
        colour->SetColor(page->m_bkgColor);
        colour->Enable(page->m_strBkgImage == QLatin1String("None"));
    }
    CMFCPropertyGridProperty* image = style->GetSubItem(1);
    image->RemoveAllOptions();
    image->AddOption(NoneText());
    fillUnitOptions(image, project.GetBkgImageList());
    const QString imageName = project.GetBkgImageName(page->m_strBkgImage);
    if (imageName.isEmpty()) {
        page->m_strBkgImage = QStringLiteral("None");
        image->SetValue(NoneText());
        if (colour)
            colour->Enable(true);
    } else {
        image->SetValue(imageName);
    }

    CMFCPropertyGridProperty* target = jump->GetSubItem(0);
    target->RemoveAllOptions();
    target->AddOption(NoneText());
    fillUnitOptions(target, project.GetPageList());
    const QString targetName = project.GetPageName(page->m_strTarget.left(6));
    if (targetName.isEmpty()) {
        if (!page->m_strTarget.isEmpty() && page->m_strTarget != QLatin1String("None"))
            theApp.PrintOutput(Format(Output(OutTargetMissing), page->m_strTarget));
        page->m_strTarget = QStringLiteral("None");
        target->SetValue(NoneText());
    } else {
        target->SetValue(targetName);
    }
    jump->GetSubItem(1)->SetValue(static_cast<int>(page->m_dwTime));
}

void CPropertiesWnd::ApplyPageProperty(WPARAM gridId, LPARAM lParam)
{
    (void)gridId;
    auto* property = reinterpret_cast<CMFCPropertyGridProperty*>(lParam);
    auto* page = reinterpret_cast<CWorkArea*>(GetCurrentElement());
    if (!property || !page)
        return;
    const QString& name = property->GetName();
    CMFCPropertyGridProperty* style = m_wndPropListPage.GetProperty(1);
    auto* colour = style ? dynamic_cast<CMyPropertyGridColorProperty*>(style->GetSubItem(0)) : nullptr;
    if (name == Grid(Color)) {
        if (auto* c = dynamic_cast<fw::CMFCPropertyGridColorProperty*>(property))
            page->SetBackgroundColor(c->GetColor());
    } else if (name == Grid(BackgroundImage)) {
        const QString text = property->GetValue().toString();
        if (text == NoneText()) {
            if (colour)
                colour->Enable(true);
            page->SetBackgroundColor(page->m_bkgColor);
        } else {
            if (colour)
                colour->Enable(false);
            page->SetBackgroundImage(text, true);
        }
    } else if (name == Grid(Target)) {
        const QString text = property->GetValue().toString();
        page->m_strTarget = text == NoneText() ? QStringLiteral("None") : text;
    } else if (name == Grid(DelaySec)) {
        page->m_dwTime = static_cast<uint32_t>(property->GetValue().toInt());
    }
}

void CPropertiesWnd::RelabelPageProperties()
{
    CMFCPropertyGridCtrl& grid = m_wndPropListPage;
    const auto rename = [](CMFCPropertyGridProperty* p, const QString& text) {
        if (p)
            p->SetName(text);
    };
    if (CMFCPropertyGridProperty* g = grid.GetProperty(0)) {
        rename(g, Grid(General));
        rename(g->GetSubItem(0), Dialog(DlgName));
        rename(g->GetSubItem(2), Dialog(DlgWidth));
        rename(g->GetSubItem(3), Dialog(DlgHeight));
    }
    if (CMFCPropertyGridProperty* g = grid.GetProperty(1)) {
        rename(g, Grid(Style));
        rename(g->GetSubItem(0), Grid(Color));
        rename(g->GetSubItem(1), Grid(BackgroundImage));
    }
    if (CMFCPropertyGridProperty* g = grid.GetProperty(2)) {
        rename(g, Grid(AutoJump));
        rename(g->GetSubItem(0), Grid(Target));
        rename(g->GetSubItem(1), Grid(DelaySec));
    }
}

void RegisterPagePropertySet(CPropertySetTable& table)
{
    CPropertySet set;
    set.build = [](CPropertiesWnd& pane) { pane.BuildPageProperties(); };
    // The page pane receives the page object in the element's place.
    set.load = [](CPropertiesWnd& pane, CPageElement* page) {
        pane.LoadPageProperties(reinterpret_cast<CWorkArea*>(page));
    };
    set.apply = [](CPropertiesWnd& pane, WPARAM id, LPARAM p) { pane.ApplyPageProperty(id, p); };
    set.relabel = [](CPropertiesWnd& pane) { pane.RelabelPageProperties(); };
    table.Register(108, std::move(set));
}
