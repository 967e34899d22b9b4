// Texts of the UI text table's dialogs area, by number: English, then
// Simplified Chinese.
#include "app/core/CMultilingual.h"

namespace {
// clang-format off
const CMultilingual::TextRow kRows[] = {
    {78, "&Blue", "蓝色"},
    {161, "&Welcome", "欢迎"},
    {222, "Unknown project file extension", "未知的工程文件扩展名"},
};
// clang-format on
} // namespace

std::span<const CMultilingual::TextRow> DialogTextRows() { return kRows; }
