// The Tachometer's picture styles: 2 and 3, a needle picture turned about
// its centre (or opened round it), and 4, frames composed of a background
// and a foreground picture of one size.
#include "app/core/CCorvaneApp.h"
#include "properties/PaneTexts.h"
#include "properties/TachometerCells.h"

using namespace panetext;

namespace tachometer {

// Raised by applyPseudoPicture when two pictures differ in size. Nothing in that handler lowers
// it, so it stays set until its reader clears it.
bool g_pictureRefused = false;

void enableIconCentreRows(CCellContext& ctx)
{
    const CPageElement* e = ctx.model;
    // Style 3 opens the picture instead of turning it, so none of the three centre rows can be
    // edited there.
    const bool open = e->m_wVPMode == 3;
    ctx.Enable(kIconCentre, !open);
    // m_strImageDataFormat holds the centre's mode in these styles. Any text other than "Icon
    // Center" counts as manual and opens the X and Y rows.
    const bool manual = !open && e->m_strImageDataFormat != kIconCenter;
    ctx.Enable(kIconCentreX, manual);
    ctx.Enable(kIconCentreY, manual);
}

namespace {

void applyNeedleIcon(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The name is stored before the size is looked up, so the new picture is kept even when the
    // size turns out to be unreadable.
    e->m_strIcon = StoredPictureName(p->GetValue().toString());
    CheckGaugeImageMark(ctx, 1);
    const CSize size = theApp.m_projectManager.GetIconSize(e->m_strIcon, QString());
    // Without a size the centre, the pivot and the element's rectangle keep their former values.
    if (size.cx == 0 || size.cy == 0)
        return;
    // A new picture puts both its own centre and the pivot at its middle, rounded down: 101 by 60
    // gives 50 and 30. This also replaces coordinates set by hand, while the centre's mode is left
    // as it is.
    e->m_i64Param1 = size.cx / 2;
    e->m_i64Param2 = size.cy / 2;
    e->m_DotWidth = size.cx / 2;
    e->m_DotHeight = size.cy / 2;
    for (int id : {kIconCentreX, kIconCentreY, kPivotX, kPivotY})
        ctx.Reload(id);
    // The position and size rows are read again only when the fit reports success.
    if (FitElementToPicture(e, size))
        for (int id : {kX, kY, kWidth, kHeight})
            ctx.Reload(id);
}

void applyIconCentre(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The automatic option takes the middle of the element, not of the picture: an element of 200
    // by 100 gets 100 and 50. The manual option keeps the present coordinates and only opens their
    // rows. Unknown text returns false and leaves the rows alone.
    if (applyCentreMode(ctx, c, p, e->m_strImageDataFormat, e->m_i64Param1, e->m_i64Param2, kIconCentreX,
                        kIconCentreY))
        enableIconCentreRows(ctx);
}

void applyPseudoPicture(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    CProjectManager& project = theApp.m_projectManager;
    const QString t = StoredPictureName(p->GetValue().toString());
    // One handler serves both picture rows, and the key of the changed property tells them apart.
    // The background is kept in m_strIcon, the foreground in m_strTitle.
    const bool background = p->GetKey() == kBackIcon;
    // A reference into the element, so each assignment to it below changes the stored picture at
    // once.
    QString& field = background ? e->m_strIcon : e->m_strTitle;
    field = t;
    if (background)
        CheckGaugeImageMark(ctx, -1);
    const QString& other = background ? e->m_strTitle : e->m_strIcon;
    const CSize size = project.GetIconSize(field, QString());
    // Sizes are compared only when both pictures are chosen. With a background of 200 by 200, a
    // foreground of 180 by 180 is refused: the row just changed falls back to "None", not to its
    // former picture, and the other row is untouched.
    if (field != QLatin1String("None") && other != QLatin1String("None") &&
        project.GetIconSize(other, QString()) != size) {
        field = QStringLiteral("None");
        // The row gets the display text, while the element keeps the fixed word "None" that the
        // comparisons here rely on.
        p->SetValue(NoneText());
        theApp.PrintOutput(Output(70));
        g_pictureRefused = true;
        return;
    }
    // Only a background sizes the element and moves the pivot; a foreground that got this far
    // already has the same size or stands alone.
    if (!background || field == QLatin1String("None"))
        return;
    // A picture whose size cannot be read leaves the element as it is.
    if (FitElementToPicture(e, size))
        for (int id : {kX, kY, kWidth, kHeight})
            ctx.Reload(id);
    // These two values together mean "True(Auto)". The key colour belongs to the former picture,
    // so it is detected again for the new one.
    if (e->m_bTransBkg == -1 && e->m_uPressType == 1) {
        e->DetectTransparentColor();
        ctx.Reload(kBackTransparentColour);
    }
    // Taken after the fit, because that may have changed the rectangle. An element of 300 by 200
    // gets its pivot at 150 and 100.
    e->m_DotWidth = e->m_rect.Width() / 2;
    e->m_DotHeight = e->m_rect.Height() / 2;
    ctx.Reload(kPivotX);
    ctx.Reload(kPivotY);
}

void loadPseudoTransparent(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    const CPageElement* e = ctx.model;
    // Two fields make up the three options. A m_bTransBkg other than -1 is "False"; with -1, a
    // m_uPressType of 1 is "True(Auto)" and any other value is "True".
    p->SetValue(c.options[e->m_bTransBkg != -1 ? 1 : e->m_uPressType == 1 ? 2 : 0].Shown());
}

void applyPseudoTransparent(CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    const QString text = p->GetValue().toString();
    // The reverse of loadPseudoTransparent; a new option or code has to be added to both.
    if (text == c.options[0].Shown()) {
        e->m_bTransBkg = -1;
        e->m_uPressType = 0;
    } else if (text == c.options[2].Shown()) {
        e->m_bTransBkg = -1;
        e->m_uPressType = 1;
        // Detection works on the element, so the colour row is read again afterwards to show the
        // result.
        e->DetectTransparentColor();
        ctx.Reload(kBackTransparentColour);
    } else {
        // Any text other than the two "True" options ends here as "False".
        e->m_bTransBkg = 0;
        e->m_uPressType = 2;
    }
}

// Both "Transparent Color" cells of style 4 bear one name: the changed
// property tells them apart; a key colour picked by hand ends the
// automatic one.
void applyTransparentColour(CCellContext& ctx, const CCellSpec&, CMFCPropertyGridProperty* p)
{
    CPageElement* e = ctx.model;
    // The colour is read from the colour property's own type; a property of another type changes
    // nothing.
    const auto* colour = dynamic_cast<const fw::CMFCPropertyGridColorProperty*>(p);
    if (!colour)
        return;
    switch (p->GetKey()) {
    case kForeTransparentColour: e->m_FontColor = colour->GetColor(); break;
    case kBackTransparentColour:
        e->m_BkgColor = colour->GetColor();
        // Holds for 1, the automatic key, and also for 2, which "False" stores. Picking a colour
        // while transparency is off therefore turns it on as plain "True", and the row is read
        // again to show that.
        if (e->m_uPressType != 0) {
            e->m_uPressType = 0;
            e->m_bTransBkg = -1;
            ctx.Reload(kBackTransparent);
        }
        break;
    // The key colour of styles 2 and 3, which has no automatic mode to end.
    default: e->m_BkgColor = colour->GetColor(); break;
    }
}

// A picture of the composed frames.
CCellSpec framePicture(int id, int parent, const char* description, TBinding<CPageElement> bind)
{
    CCellSpec c = GaugePictureCell(id, parent, 108, description, bind, kPseudoGrid);
    c.apply = applyPseudoPicture;
    return c;
}

// A "Transparent Color" row, its key colour `value` at build.
CCellSpec keyColour(int id, int parent, const char* description, COLORREF value, TBinding<CPageElement> bind,
                    int variant)
{
    CCellSpec c = GaugeColourCell(id, parent, TransparentColor, description, value, bind, variant);
    c.apply = applyTransparentColour;
    return c;
}

} // namespace

StyleRows BuildTachometerIconProperties()
{
    StyleRows s;
    s.rows = {
        VariantGroup(kFore2, "Foreground", GridSlot(131), kIconGrid),
        [] {
            CCellSpec c = GaugePictureCell(kIcon, kFore2, 108, "", Field<&CPageElement::m_strIcon>(), kIconGrid);
            c.apply = applyNeedleIcon;
            return c;
        }(),
        listCell(kTransparent, kFore2, GridSlot(Transparent), "Transparent", trueFalse(1, 0),
                 Field<&CPageElement::m_bTransBkg>(), kIconGrid),
        keyColour(kTransparentColour, kFore2, "", kRed, Field<&CPageElement::m_BkgColor>(), kIconGrid),
        {.id = kIconCentre,
         .parent = kFore2,
         .type = CellType::List,
         .name = GridSlot(143),
         .value = QStringLiteral("Auto"),
         .variant = kIconGrid,
         .options = autoAdvance(),
         .valueText = GridSlot(Auto),
         .load = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             // Uses the same test as enableIconCentreRows, so the mode shown and the rows left
             // open agree.
             p->SetValue(c.options[ctx.model->m_strImageDataFormat == kIconCenter ? 0 : 1].Shown());
         },
         .apply = applyIconCentre},
        GaugeIntCell(kIconCentreX, kFore2, 244, "", 0, 32767, 0, LowHalf<&CPageElement::m_i64Param1>(), kIconGrid),
        GaugeIntCell(kIconCentreY, kFore2, 245, "", 0, 32767, 0, LowHalf<&CPageElement::m_i64Param2>(), kIconGrid),
    };
    // Both needle styles share this one grid, so these rows serve turning and opening alike.
    s.controls = {
        vp(kTransparentVp, 88, Field<&CPageElement::m_strAddressTspVP>(), kIconGrid),
        vp(kTransparentColourVp, 122, Field<&CPageElement::m_strAddressBgVP>(), kIconGrid),
        vp(kIconVp, 116, Field<&CPageElement::m_strAddressICON0VP>(), kIconGrid),
    };
    return s;
}

StyleRows BuildTachometerPseudoIconProperties()
{
    StyleRows s;
    s.rows = {
        VariantGroup(kBack4, "Background", GridSlot(130), kPseudoGrid),
        framePicture(kBackIcon, kBack4, "Background Icon", Field<&CPageElement::m_strIcon>()),
        {.id = kBackTransparent,
         .parent = kBack4,
         .type = CellType::List,
         .name = GridSlot(Transparent),
         .description = "Transparent",
         .value = QStringLiteral("False"),
         .variant = kPseudoGrid,
         .options = {{"True", GridSlot(True)}, {"False", GridSlot(False)}, {"True(Auto)", GridSlot(117)}},
         .valueText = GridSlot(False),
         .load = loadPseudoTransparent,
         .apply = applyPseudoTransparent},
        keyColour(kBackTransparentColour, kBack4, "Tranparent color", kWhite, Field<&CPageElement::m_BkgColor>(),
                  kPseudoGrid),
        VariantGroup(kFore4, "Foreground", GridSlot(131), kPseudoGrid),
        framePicture(kForeIcon, kFore4, "Foreground Icon", Field<&CPageElement::m_strTitle>()),
        {.id = kBlend,
         .parent = kFore4,
         .type = CellType::List,
         .name = GridSlot(132),
         .description = "transparent mode",
         .value = QStringLiteral("Normal"),
         .variant = kPseudoGrid,
         .options = {{"Normal", GridSlot(133)}, {"Lighten", GridSlot(134)}, {"Darken", GridSlot(135)}},
         .valueText = GridSlot(133),
         .bind = Field<&CPageElement::m_strDateFormat>(),
         .map = ValueMap::OptionText,
         .apply = [](CCellContext& ctx, const CCellSpec& c, CMFCPropertyGridProperty* p) {
             QVariant stored;
             // If the shown text has no stored form, the former blend mode stays, and the row
             // below is set from that.
             if (CCellContext::ToStored(c, p->GetValue(), &stored))
                 ctx.model->m_strDateFormat = stored.toString();
             // The foreground's key colour can be edited only with "Normal"; "Lighten" and
             // "Darken" close its row.
             ctx.Enable(kForeTransparentColour, ctx.model->m_strDateFormat == QLatin1String("Normal"));
         }},
        keyColour(kForeTransparentColour, kFore4, "Tranparent color", kWhite, Field<&CPageElement::m_FontColor>(),
                  kPseudoGrid),
    };
    // The controls list stays empty: this style adds no rows of its own to the shared group.
    return s;
}

} // namespace tachometer
