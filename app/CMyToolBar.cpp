/*
 * Builds a toolbar from a list of command identifiers and supplies the picture and tooltip of a
 * command. Buttons picks the list for a resource identifier, the constructor turns it into actions
 * bound to the command router, and one table, kButtonTexts, gives both picture and text through
 * buttonText. The picture is set when the button is made, while the tooltip is looked up in
 * eventFilter at the moment Qt asks for one. MenuIcon reaches the same table from a menu command,
 * through a short list of pairs.
 */
#include "app/CMyToolBar.h"

#include "app/core/CCorvaneApp.h"
#include "fw/ui/CommandRouting.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include <utility>

namespace {

// Buttons are added in the order of these lists, so moving an identifier moves its button.
constexpr UINT kElements[] = {32780, 33189, 32781, 32986, 33044, 32990, 33161, 33162, 33094, 32991, 32925,
                              32785, 33046, 32786, 32784, 32783, 32782, 33142, 33020, 33036, 33205};
// Each 0 becomes a separator, which splits this list into three groups: 18 commands, then 33070
// and 33072, then 33066 alone.
constexpr UINT kLayout[] = {32778, 33051, 33052, 33203, 33204, 32787, 32788, 32789, 32790, 33229, 33230, 33120,
                            33121, 33231, 33232, 33234, 33166, 33167, 0,     33070, 33072, 0,     33066};
constexpr UINT kStandard[] = {33021, 33013, 33014, 33047, 33050, 33059};
constexpr UINT kCompile[] = {32864, 32982};
constexpr UINT kTouchKeys[] = {32779, 33135, 33136, 33138, 33137, 33140, 33139, 33141, 32992};
constexpr UINT kKeyboards[] = {33163, 33177, 33178, 33179, 33180, 33181, 33182, 33188, 33183, 33184, 33185};

// What a command shows to the user. `text` is an index that means something only together with
// `area`: 33166 and 33167 take their texts from the context menus, the other rows from the toolbar
// texts.
struct ButtonText {
    UINT id;
    TextArea area;
    int text;          // the tooltip's text in the UI text table
    const char* icon;  // the button's picture in the resource ":/icons/"
};

using A = TextArea;
// The order of the rows does not matter as they are found by identifier, but an identifier must
// stand here once, because the first match wins. Rows may share a text: 33161, 33162 and 33094
// have the same tooltip and differ in their pictures.
constexpr ButtonText kButtonTexts[] = {
    {32778, A::Toolbar, ToolbarText::Arrow, "arrow"},
    {33051, A::Toolbar, ToolbarText::Copy, "copy"},
    {33052, A::Toolbar, ToolbarText::Paste, "paste"},
    {33203, A::Toolbar, ToolbarText::Undo, "undo"},
    {33204, A::Toolbar, ToolbarText::Redo, "redo"},
    {32787, A::Toolbar, ToolbarText::AlignLeft, "align_left"},
    {32788, A::Toolbar, ToolbarText::AlignRight, "align_right"},
    {32789, A::Toolbar, ToolbarText::AlignTop, "align_top"},
    {32790, A::Toolbar, ToolbarText::AlignBottom, "align_bottom"},
    {33229, A::Toolbar, ToolbarText::AlignCentersHorizontally, "align_centers_horizontally"},
    {33230, A::Toolbar, ToolbarText::AlignCentersVertically, "align_centers_vertically"},
    {33120, A::Toolbar, ToolbarText::DistributeHorizontal, "distribute_horizontal"},
    {33121, A::Toolbar, ToolbarText::DistributeVertical, "distribute_vertical"},
    {33231, A::Toolbar, ToolbarText::SameHeight, "same_height"},
    {33232, A::Toolbar, ToolbarText::SameWidth, "same_width"},
    {33234, A::Toolbar, ToolbarText::SameSize, "same_size"},
    {33166, A::ContextMenus, ContextText::MoveToTop, "move_to_top"},
    {33167, A::ContextMenus, ContextText::MoveToBottom, "move_to_bottom"},
    {33070, A::Toolbar, ToolbarText::ShowSelectedElement, "show_selected"},
    {33072, A::Toolbar, ToolbarText::HideSelectedElement, "hide_selected"},
    {33021, A::Toolbar, ToolbarText::NewProject, "new_project"},
    {33013, A::Toolbar, ToolbarText::OpenProject, "open_project"},
    {33014, A::Toolbar, ToolbarText::Save, "save"},
    {33047, A::Toolbar, ToolbarText::CloseProject, "close_project"},
    {33050, A::Toolbar, ToolbarText::ProjectSetting, "project_setting"},
    {33059, A::Toolbar, ToolbarText::FontSetting, "font_setting"},
    {32864, A::Toolbar, ToolbarText::Compile, "compile"},
    {32982, A::Toolbar, ToolbarText::DownloadToModule, "download"},
    {32779, A::Toolbar, ToolbarText::TouchKey, "touch_key"},
    {33135, A::Toolbar, ToolbarText::Slider, "slider"},
    {33136, A::Toolbar, ToolbarText::Ring, "ring"},
    {33138, A::Toolbar, ToolbarText::TpkRepeat, "tpk_repeat"},
    {33137, A::Toolbar, ToolbarText::TpkSwitch, "tpk_switch"},
    {33140, A::Toolbar, ToolbarText::SwapPage, "swap_page"},
    {33139, A::Toolbar, ToolbarText::Slider2, "slider_2"},
    {33141, A::Toolbar, ToolbarText::Ring2, "ring_2"},
    {32992, A::Toolbar, ToolbarText::VirtualKey, "virtual_key"},
    {33163, A::Toolbar, ToolbarText::TpkChen, "tpk_chen"},
    {33177, A::Toolbar, ToolbarText::EscKey, "key_esc"},
    {33178, A::Toolbar, ToolbarText::DeleteKey, "key_backspace"},
    {33179, A::Toolbar, ToolbarText::CursorLeftKey, "key_cursor_left"},
    {33180, A::Toolbar, ToolbarText::CursorRightKey, "key_cursor_right"},
    {33181, A::Toolbar, ToolbarText::EnterKey, "key_enter"},
    {33182, A::Toolbar, ToolbarText::CapsLockKey, "key_caps_lock"},
    {33188, A::Toolbar, ToolbarText::CharacterKey, "key_character"},
    {33183, A::Toolbar, ToolbarText::Keypad, "keypad_4x4"},
    {33184, A::Toolbar, ToolbarText::SecondKeypad, "keypad_4x4_second"},
    {33185, A::Toolbar, ToolbarText::Keyboard, "keyboard"},
    {32780, A::Toolbar, ToolbarText::StringVariable, "string_variable"},
    {33189, A::Toolbar, ToolbarText::StringStroll, "string_stroll"},
    {32781, A::Toolbar, ToolbarText::NumberVariable, "number_variable"},
    {32986, A::Toolbar, ToolbarText::ProgressBar, "progress_bar"},
    {33044, A::Toolbar, ToolbarText::BitIcon, "bit_icon"},
    {32990, A::Toolbar, ToolbarText::IndexedIcon, "indexed_icon"},
    {33161, A::Toolbar, ToolbarText::Tachometer, "tachometer_hand"},
    {33162, A::Toolbar, ToolbarText::Tachometer, "tachometer_ring"},
    {33094, A::Toolbar, ToolbarText::Tachometer, "tachometer_icon"},
    {32991, A::Toolbar, ToolbarText::DecimalIcon, "decimal_icon"},
    {32925, A::Toolbar, ToolbarText::Graph, "graph"},
    {32785, A::Toolbar, ToolbarText::Bitmap, "bitmap"},
    {33046, A::Toolbar, ToolbarText::QrCode, "qr_code"},
    {32786, A::Toolbar, ToolbarText::StaticString, "static_string"},
    {32784, A::Toolbar, ToolbarText::StaticIcon, "static_icon"},
    {32783, A::Toolbar, ToolbarText::Animation, "animation"},
    {32782, A::Toolbar, ToolbarText::RealTimeClock, "real_time_clock"},
    {33142, A::Toolbar, ToolbarText::RoundClock, "round_clock"},
    {33020, A::Toolbar, ToolbarText::Timer, "timer"},
    {33036, A::Toolbar, ToolbarText::DrawPad, "draw_pad"},
    {33205, A::Toolbar, ToolbarText::List, "list"},
};

// Linear search of the table. The pointer leads into static data, so callers need not free it;
// they must handle null, which TooltipText and ButtonIcon turn into an empty string and a null
// icon.
const ButtonText* buttonText(UINT id)
{
    for (const ButtonText& b : kButtonTexts) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

} // namespace

CMyToolBar::CMyToolBar(UINT resourceId, std::span<const UINT> buttons, fw::CCommandRouter& router,
                       QWidget* parent)
    : QToolBar(parent), m_nResourceId(resourceId)
{
    // QMainWindow saves and restores the place of a toolbar under its object name, for example
    // "ToolBar186", so a changed name no longer matches a layout saved before.
    setObjectName(QStringLiteral("ToolBar%1").arg(resourceId));
    setIconSize(QSize(32, 32));
    setContentsMargins(1, 1, 1, 1);
    for (UINT id : buttons) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        // The action gets no text of its own, since a text set here would stay in the language of
        // the moment; eventFilter supplies the tooltip instead.
        QAction* a = addAction(ButtonIcon(id), QString());
        a->setObjectName(QStringLiteral("Command%1").arg(id));
        // The identifier is tied to the action here; ActionOf and eventFilter later ask CommandOf
        // for it, so an action added without this step could not be matched to its command.
        router.BindAction(a, id);
        // Qt sends the tooltip event to the button widget under the pointer and not to the
        // toolbar, so the filter has to sit on each button.
        if (QWidget* w = widgetForAction(a))
            w->installEventFilter(this);
    }
}

// Searches this toolbar's own actions, separators included, and returns the first one with the
// identifier; null when the toolbar has no such button. The action stays owned by the toolbar.
QAction* CMyToolBar::ActionOf(UINT id) const
{
    for (QAction* a : actions()) {
        if (fw::CCommandRouter::CommandOf(a) == id)
            return a;
    }
    return nullptr;
}

QString CMyToolBar::TooltipText(UINT id)
{
    const ButtonText* b = buttonText(id);
    // The text is read at each call and not kept, which is what lets a tooltip follow a change of
    // language.
    return b ? theApp.m_Multilingual.Text(b->area, b->text) : QString();
}

QIcon CMyToolBar::ButtonIcon(UINT id)
{
    const ButtonText* b = buttonText(id);
    // Command 33014, for example, has the icon name "save" and so loads ":/icons/save.svg". A
    // renamed resource file needs its row in the table changed too.
    return b ? QIcon(QStringLiteral(":/icons/") + QLatin1String(b->icon) + QStringLiteral(".svg")) : QIcon();
}

QIcon CMyToolBar::MenuIcon(UINT menuCommand)
{
    // Menu command, and the toolbar button of the same action.
    static constexpr std::pair<UINT, UINT> kSameAction[] = {
        {32791, 33021}, {32792, 33013}, {33191, 33047}, {32945, 33014},
        {33064, 33050}, {33063, 33059}, {33058, 32864}, {33062, 32982},
    };
    // Takes two steps, from menu command to button and from button to picture: 32945 pairs with
    // 33014, whose row names "save". Menu commands have identifiers of their own, so passing one
    // straight to ButtonIcon would not find the button's row.
    for (const auto& [menu, button] : kSameAction) {
        if (menu == menuCommand)
            return ButtonIcon(button);
    }
    return QIcon();
}

// The spans point at the constant arrays above, which live as long as the program, so a caller may
// keep them. An unknown identifier gives an empty span, from which the constructor makes a toolbar
// without buttons.
std::span<const UINT> CMyToolBar::Buttons(UINT resourceId)
{
    switch (resourceId) {
    case 129: return kElements;
    case 185: return kLayout;
    case 186: return kStandard;
    case 408: return kCompile;
    case 497: return kTouchKeys;
    case 499: return kKeyboards;
    default: return {};
    }
}

// Handles only tooltip requests from this toolbar's buttons; other events, and tooltips for
// widgets that belong to none of its actions, go on to QToolBar.
bool CMyToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        for (QAction* a : actions()) {
            // The event names only the widget, so the action is found by comparing the widget of
            // each action with it.
            if (widgetForAction(a) != watched)
                continue;
            const QString tip = TooltipText(fw::CCommandRouter::CommandOf(a));
            // The cast is valid because the type was tested above: Qt delivers ToolTip events as
            // QHelpEvent.
            auto* help = static_cast<QHelpEvent*>(event);
            // A command without a text hides the tooltip that may still be showing from a
            // neighbouring button.
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, static_cast<QWidget*>(watched));
            // Returning true ends the event here; passed on, it would let the button show its own
            // default tooltip as well.
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
