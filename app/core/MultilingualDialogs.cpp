// Texts of the UI text table's dialogs area, by number: English, then
// Simplified Chinese.
#include "app/core/CMultilingual.h"

namespace {
// clang-format off
const CMultilingual::TextRow kRows[] = {
    {78, "&Blue", "蓝色"},
    {161, "&Welcome", "欢迎"},
    {204, "Please open this project with %s V%d.%d or later", "请使用%s V%d.%d及以上的软件版本打开此工程"},
    {216, "Please turn off other projects and reopen!", "请先关闭其它工程再重新打开!"},
    {222, "Unknown project file extension", "未知的工程文件扩展名"},
};
// clang-format on
} // namespace

std::span<const CMultilingual::TextRow> DialogTextRows() { return kRows; }
