#pragma once
// The main menu: its drop-downs and items in position order (separators
// count as positions), each item's text in the UI text table, its
// access-key letter and its accelerator text.
#include "app/core/CMultilingual.h"
#include "fw/ui/Messages.h"

#include <QString>

#include <span>

struct MainMenuItem {
    UINT id;           // 0: a separator; for a drop-down, 0 too
    TextArea area;     // where the text is
    int text;          // its number there
    char accessKey;    // the letter whose suffix follows the text
    const char* accel; // accelerator text after a tab, or ""
    std::span<const MainMenuItem> popup; // the items of a drop-down
    bool IsSeparator() const { return text == 0; }
};

// The top-level drop-downs: File, View, Tools, Language, Help.
std::span<const MainMenuItem> MainMenuLayout();

// The item's text in the language in force: the text, the access-key
// suffix of its letter, then the accelerator text.
QString MainMenuItemText(const MainMenuItem& item);
