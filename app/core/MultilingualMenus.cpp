// Texts of the UI text table's menus area, by number: English, then
// Simplified Chinese.
#include "app/core/CMultilingual.h"

namespace {
// clang-format off
const CMultilingual::TextRow kRows[] = {
    {1, "&File", "文件"},
    {2, "&New Project", "新建工程"},
    {3, "&Open Project", "打开工程"},
    {4, "&Close Project", "关闭工程"},
    {5, "&Save", "保存"},
    {6, "Save &As", "另存为"},
    {7, "E&xit", "退出"},
    {8, "&Resize Project Resolution", "工程分辨率调整"},
    {9, "&View", "视图"},
    {10, "&Resource", "资源栏"},
    {11, "Prompt &Output", "输出(提示)窗口"},
    {12, "&Properties", "属性窗口"},
    {13, "&Standard Tools", "标准工具栏"},
    {14, "&Elements Tools", "元素工具栏"},
    {15, "&Compile Tools", "编译工具栏"},
    {16, "&Layout Tools", "布局工具栏"},
    {17, "&Touch Key Tools", "触摸键工具栏"},
    {18, "Key&board Tools", "键盘工具栏"},
    {19, "Show &Modbus Holding Register Addresses", "显示Modbus保持寄存器地址"},
    {20, "Stat&us", "状态栏"},
    {21, "S&kin", "外观"},
    {22, "&Classic", "经典"},
    {23, "Bl&ack", "黑色"},
    {24, "&Tools", "工具"},
    {25, "&Option", "选项"},
    {26, "Project &Setting", "工程设置"},
    {27, "&Font Setting", "字体设置"},
    {28, "&Compile", "编译"},
    {29, "Download To &Module", "下载"},
    {30, "Open Output &Directory", "打开输出目录"},
    {31, "Modbus Product Script &Editor", "Modbus产品脚本编辑器"},
    {32, "&Language", "&Language"},
    {33, "&Chinese", "&Chinese"},
    {34, "&English", "&English"},
    {35, "&Help", "帮助"},
    {36, "&About QUOREL Velquin", "关于QUOREL Velquin"},
};
// clang-format on
} // namespace

// Returns a view of the static rows, numbered 1 to 36 without a gap, valid for the whole run. The
// ampersand in an English text marks the menu's access key, so "E&xit" answers to x. The Chinese
// texts carry none, except rows 32 to 34: these are the same in both columns, so the language
// choice reads alike whichever language is set, and a user can find the way back.
std::span<const CMultilingual::TextRow> MenuTextRows() { return kRows; }
