// Texts of the UI text table's context menus area, by number: English, then
// Simplified Chinese.
#include "app/core/CMultilingual.h"

namespace {
// clang-format off
const CMultilingual::TextRow kRows[] = {
    {1, "New Page", "新建页面"},
    {2, "New Page(Array)", "新建页面(数组)"},
    {3, "New Folder", "新建文件夹"},
    {4, "Paste Page", "粘贴页面"},
    {5, "Delete Folder", "删除文件夹"},
    {6, "Rename Folder", "重命名文件夹"},
    {7, "Rename", "重命名"},
    {8, "Delete", "删除"},
    {9, "Set ID", "设置ID"},
    {10, "Page Function", "页面功能"},
    {11, "Set Page Range", "设置页面范围"},
    {12, "Import Page", "导入页面"},
    {13, "Export Page", "导出页面"},
    {14, "Import Background Image", "导入背景图"},
    {15, "Replace", "替换"},
    {16, "Import Icon", "导入图标"},
    {17, "Create Animation", "创建动画"},
    {18, "Property", "属性"},
    {19, "Rename", "重命名"},
    {20, "Delete", "删除"},
    {21, "Select", "选择"},
    {22, "Build/Edit", "创建/修改"},
    {23, "Remove", "移除"},
    {24, "New VP(Auto)", "新建VP(自动)"},
    {25, "New VP(Manual)", "新建VP(手动指定)"},
    {26, "New VP(Array)", "新建VP(数组)"},
    {27, "New Bitmap VP", "新建位图VP"},
    {28, "New Graph VP", "新建曲线VP"},
    {29, "Export VP(CSV)", "导出VP(CSV)"},
    {30, "Select Font", "选择字库"},
    {31, "Use VP", "使用VP"},
    {32, "Add File", "添加文件"},
    {33, "Select Next", "选择下一个"},
    {34, "Move To Top", "置顶"},
    {35, "Move To Bottom", "置底"},
    {36, "Add Touch Key", "添加触摸键"},
    {37, "Project Properties", "工程属性"},
    {38, "Set Password", "设置密码"},
    {39, "Delete Password", "删除密码"},
    {40, "Clear", "清空"},
    {41, "Copy", "复制"},
    {42, "Paste", "粘贴"},
    {43, "Preview", "预览"},
    {44, "Set VP Value", "设置VP值"},
};
// clang-format on
} // namespace

// The array has static storage, so the returned span stays valid for the whole run. fillArea
// places rows by their number, not their position: row 44 goes to slot 43. The area's entry in
// kAreaSizes is 44, so a row 45 would be skipped until that size is raised. Numbers are the
// identity of a text: "Rename" stands at both 7 and 19, and ContextText names 34, 35, 40 and 44,
// so renumbering a row changes what those constants show.
std::span<const CMultilingual::TextRow> ContextMenuTextRows() { return kRows; }
