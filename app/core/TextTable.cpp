/*
 * Looks up UI texts in the installed table, or in a fallback built on first need, and fills their
 * numbered markers.
 */
#include "app/core/TextTable.h"

#include <atomic>

namespace {

std::atomic<CMultilingual*> g_texts{nullptr};

} // namespace

CMultilingual& UiTexts()
{
    // Loaded once, so the pointer tested is the one returned even if another thread swaps it
    // meanwhile.
    if (CMultilingual* texts = g_texts.load())
        return *texts;
    static CMultilingual own(0);
    return own;
}

void SetUiTexts(CMultilingual* texts) { g_texts.store(texts); }

QString OutputTextOf(int number, const QStringList& values)
{
    return fw::FillNumberedMarkers(UiTexts().Output(number), values);
}

QString TableLayerText(fw::LayerText text, const QStringList& values)
{
    return OutputTextOf(CMultilingual::LayerTextRow(text), values);
}
