/*
 * Keeps one string per text in m_texts, sized once at construction and refilled in place when the
 * language changes. Text numbers start at 1, so both storing and reading subtract one to get the
 * slot. Text and AccessKey return references into these slots, so a held reference shows the new
 * language after SetLanguage.
 */
#include "app/core/CMultilingual.h"

namespace {
const QString kEmpty;
constexpr char kAccessKeyLetters[] = "ABCDEFHKLMNOPRSTUVWX";
} // namespace

CMultilingual::CMultilingual(int language)
{
    // Sizing comes first because fillArea skips rows numbered beyond the vector's size; unsized
    // areas would stay empty.
    for (int a = 0; a < kTextAreaCount; ++a)
        m_texts[static_cast<size_t>(a)].resize(static_cast<size_t>(kAreaSizes[static_cast<size_t>(a)]));
    SetLanguage(language);
}

CMultilingual::~CMultilingual() = default;

void CMultilingual::SetLanguage(int language)
{
    for (int a = 0; a < kTextAreaCount; ++a)
        fillArea(static_cast<TextArea>(a), language);
}

void CMultilingual::fillArea(TextArea area, int language)
{
    // Tested before the clearing, so an unknown language keeps the current texts.
    if (language != 0 && language != 1)
        return;
    std::vector<QString>& texts = m_texts[static_cast<size_t>(area)];
    // Every slot of the area is assigned: a slot without a row is empty.
    for (QString& s : texts)
        s.clear();
    for (const TextRow& row : Rows(area)) {
        if (row.number < 1 || row.number > static_cast<int>(texts.size()))
            continue;
        texts[static_cast<size_t>(row.number - 1)] = QString::fromUtf8(language == 0 ? row.english : row.chinese);
    }
}

const QString& CMultilingual::Text(TextArea area, int number) const
{
    const std::vector<QString>& texts = m_texts[static_cast<size_t>(area)];
    if (number < 1 || number > static_cast<int>(texts.size()))
        return kEmpty;
    return texts[static_cast<size_t>(number - 1)];
}

const QString& CMultilingual::AccessKey(char letter) const
{
    // The letter's position gives its row: 'H' is at index 6, so it reads text 7, "(&H)" in
    // Chinese. 'G' is absent and yields the empty string.
    for (int i = 0; kAccessKeyLetters[i]; ++i) {
        if (kAccessKeyLetters[i] == letter)
            return Text(TextArea::AccessKeys, i + 1);
    }
    return kEmpty;
}

std::span<const CMultilingual::TextRow> CMultilingual::Rows(TextArea area)
{
    switch (area) {
    case TextArea::AccessKeys: return AccessKeyTextRows();
    case TextArea::Menus: return MenuTextRows();
    case TextArea::Toolbar: return ToolbarTextRows();
    case TextArea::ResourceTree: return ResourceTreeTextRows();
    case TextArea::Output: return OutputTextRows();
    case TextArea::PropertyGrid: return PropertyGridTextRows();
    case TextArea::Dialogs: return DialogTextRows();
    case TextArea::ContextMenus: return ContextMenuTextRows();
    case TextArea::Keyboards: return KeyboardTextRows();
    }
    return {};
}
