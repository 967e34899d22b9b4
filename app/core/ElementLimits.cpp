/*
 * Looks up limits in an installed table, or in the built-in one while the pointer is null. The
 * installed table isn't copied, so later changes to it show.
 */
#include "app/core/ElementLimits.h"

#include <atomic>

namespace {

std::atomic<const ElementLimitTable*> g_limits{nullptr};

} // namespace

const ElementLimitTable& DefaultElementLimits()
{
    // Values follow ElementLimitIndex order.
    static const ElementLimitTable defaults = {
        256, 64, 128, 120, 8, 32, 128, 128, 8, 8, 32, 64, 32, 8, 8, 64, 8, 8, 8, 10000};
    return defaults;
}

uint16_t ElementLimit(ElementLimitIndex index)
{
    const ElementLimitTable* limits = g_limits.load();
    return (limits ? *limits : DefaultElementLimits())[static_cast<size_t>(index)];
}

void SetElementLimits(const ElementLimitTable* limits) { g_limits.store(limits); }
