// Texts of the UI text table's property grid area, by number: English, then
// Simplified Chinese.
#include "app/core/CMultilingual.h"

namespace {
// clang-format off
const CMultilingual::TextRow kRows[] = {
    {1, "Properties", "属性"},
};
// clang-format on
} // namespace

std::span<const CMultilingual::TextRow> PropertyGridTextRows() { return kRows; }
