// Texts of the UI text table's keyboards and PIP area: the keyboard-call,
// VP-operation and key-operation options of touch elements, by number.
#include "app/core/CMultilingual.h"

std::span<const CMultilingual::TextRow> KeyboardTextRows() { return {}; }
