#pragma once
// Window messages of the editor: the numbers the program's windows and
// subsystems exchange, with the WM_USER base they are counted from. Only
// constants here, so code without windows may name them.
#include <cstdint>

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_TIMER = 0x0113; // wParam: the timer's identifier
constexpr UINT WM_USER = 0x0400;

constexpr UINT WM_RESOURCE_SYNC_DONE = WM_USER + 201;         // saved folder synchronised
constexpr UINT WM_ELEMENT_DRAGGED = WM_USER + 255;            // an element was dragged
constexpr UINT WM_ELEMENT_GEOMETRY_SET = WM_USER + 269;       // an element's geometry was set
constexpr UINT WM_SHOW_ELEMENT_PROPERTIES = WM_USER + 270;    // wParam kind, lParam element
constexpr UINT WM_ELEMENT_COMMAND = WM_USER + 271;            // align, size, move, select one element
constexpr UINT WM_REFRESH_ELEMENT_PROPERTIES = WM_USER + 273; // wParam kind, lParam element
constexpr UINT WM_FONT_LIST_CHANGED = WM_USER + 280;          // the project's fonts changed
constexpr UINT WM_SHOW_COPY_PROGRESS = WM_USER + 300;         // working-copy folder copy started
constexpr UINT WM_CANVAS_POINTER_INFO = WM_USER + 400;        // pointer position and colour
constexpr UINT WM_BUILD_STATUS = WM_USER + 601;               // wParam 10 build started, 20 ended
constexpr UINT WM_ZOOM_CHANGED = WM_USER + 650;               // wParam the work area
constexpr UINT WM_REBUILD_OPTION_LISTS = WM_USER + 701;       // wParam the GUI-keyboard capability
constexpr UINT WM_RESET_TOOL = WM_USER + 1000;                // element created: back to the arrow
constexpr UINT WM_OPEN_PROJECT_PATH = WM_USER + 3000;         // open the stored project path
constexpr UINT WM_WELCOME_COMMAND = WM_USER + 5000;           // wParam 1226 open, 1290 new project
constexpr UINT WM_REFRESH_ALL_PAGES = WM_USER + 5001;         // redraw every open page
