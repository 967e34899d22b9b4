/*
 * Holds the main menu as constant tables: one array of items per drop-down, and a top array whose
 * entries point at those arrays through their popup spans. MainMenuLayout hands out the top array,
 * and a caller walks down from there. Labels are not stored in the tables; MainMenuItemText looks
 * them up in theApp's language table at each call, so a menu has to ask again to show another
 * language.
 */
#include "app/MainMenu.h"

#include "app/core/CCorvaneApp.h"

namespace {

using A = TextArea;

// Text 0 is what makes this a separator. The id can't serve as the test, because drop-downs carry
// id 0 as well.
constexpr MainMenuItem kSeparator{0, A::Menus, 0, 0, "", {}};

// No access letter occurs twice within a drop-down, so a new item needs one its neighbours don't
// use. The area matters as much as the text number: Welcome is looked up among the dialog texts,
// its neighbours among the menu texts.
constexpr MainMenuItem kFile[] = {
    {32791, A::Menus, MenuText::NewProject, 'N', "\tCtrl+N", {}},
    {32792, A::Menus, MenuText::OpenProject, 'O', "\tCtrl+O", {}},
    {33191, A::Menus, MenuText::CloseProject, 'C', "", {}},
    kSeparator,
    {32945, A::Menus, MenuText::Save, 'S', "\tCtrl+S", {}},
    {32793, A::Menus, MenuText::SaveAs, 'A', "\tCtrl+Shift+S", {}},
    kSeparator,
    {33165, A::Menus, MenuText::ResizeProjectResolution, 'R', "", {}},
    kSeparator,
    {33192, A::Dialogs, DialogText::Welcome, 'W', "", {}},
    kSeparator,
    {32959, A::Menus, MenuText::Exit, 'X', "\tCtrl+Q", {}},
};

// Defined ahead of kView, whose last entry points to it.
constexpr MainMenuItem kSkin[] = {
    {205, A::Menus, MenuText::Classic, 'C', "", {}},
    {215, A::Dialogs, DialogText::Blue, 'B', "", {}},
    {216, A::Menus, MenuText::Black, 'A', "", {}},
};

constexpr MainMenuItem kView[] = {
    {32821, A::Menus, MenuText::Resource, 'R', "", {}},
    {32777, A::Menus, MenuText::PromptOutput, 'O', "", {}},
    {32776, A::Menus, MenuText::Properties, 'P', "", {}},
    kSeparator,
    {33056, A::Menus, MenuText::StandardTools, 'S', "", {}},
    {32775, A::Menus, MenuText::ElementsTools, 'E', "", {}},
    {33073, A::Menus, MenuText::CompileTools, 'C', "", {}},
    {33057, A::Menus, MenuText::LayoutTools, 'L', "", {}},
    {33186, A::Menus, MenuText::TouchKeyTools, 'T', "", {}},
    {33187, A::Menus, MenuText::KeyboardTools, 'B', "", {}},
    kSeparator,
    {59393, A::Menus, MenuText::Status, 'U', "", {}},
    kSeparator,
    {33082, A::Menus, MenuText::ShowModbusAddresses, 'M', "", {}},
    kSeparator,
    {0, A::Menus, MenuText::Skin, 'K', "", kSkin},
};

constexpr MainMenuItem kTools[] = {
    {32985, A::Menus, MenuText::Option, 'O', "", {}},
    {33064, A::Menus, MenuText::ProjectSetting, 'S', "", {}},
    {33063, A::Menus, MenuText::FontSetting, 'F', "", {}},
    kSeparator,
    {33058, A::Menus, MenuText::Compile, 'C', "\tF7", {}},
    kSeparator,
    {33062, A::Menus, MenuText::DownloadToModule, 'M', "\tF9", {}},
    kSeparator,
    {33065, A::Menus, MenuText::OpenOutputDirectory, 'D', "", {}},
    kSeparator,
    {33248, A::Menus, MenuText::ModbusScriptEditor, 'E', "", {}},
};

constexpr MainMenuItem kLanguage[] = {
    {33111, A::Menus, MenuText::Chinese, 'C', "", {}},
    {33110, A::Menus, MenuText::English, 'E', "", {}},
};

constexpr MainMenuItem kHelp[] = {
    {57664, A::Menus, MenuText::About, 'A', "", {}},
};

constexpr MainMenuItem kMainMenu[] = {
    {0, A::Menus, MenuText::File, 'F', "", kFile},
    {0, A::Menus, MenuText::View, 'V', "", kView},
    {0, A::Menus, MenuText::Tools, 'T', "", kTools},
    {0, A::Menus, MenuText::Language, 'L', "", kLanguage},
    {0, A::Menus, MenuText::Help, 'H', "", kHelp},
};

} // namespace

// The span stays valid for the whole run, since the arrays it leads to are static constants.
std::span<const MainMenuItem> MainMenuLayout() { return kMainMenu; }

QString MainMenuItemText(const MainMenuItem& item)
{
    // New Project gives its translated text, then the suffix for 'N', then "\tCtrl+N"; the tab has
    // to stay between label and accelerator.
    const CMultilingual& t = theApp.m_Multilingual;
    return t.Text(item.area, item.text) + t.AccessKey(item.accessKey) + QString::fromLatin1(item.accel);
}
