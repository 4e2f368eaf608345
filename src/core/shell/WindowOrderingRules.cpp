/*
 * Decides raise order and focus from plain window values, without touching a window. Raising needs
 * only visibility, while taking the focus needs the stricter isEligible.
 */
#include "WindowOrderingRules.h"

#include <algorithm>

namespace kestrum::WindowOrderingRules {

bool isEligible(const OrderingCandidate& window)
{
    return window.visible && window.number >= 1 && window.takesFocus && window.opacity > 0.01
        && window.onScreen;
}

QList<quintptr> raiseOrder(const QList<OrderingCandidate>& windows)
{
    QList<OrderingCandidate> visible;
    for (const OrderingCandidate& w : windows) {
        if (w.visible)
            visible.append(w);
    }
    // Stability keeps equal serials in their given order: serials 5, 2, 5 become 2, first 5,
    // second 5.
    std::stable_sort(visible.begin(), visible.end(),
        [](const OrderingCandidate& a, const OrderingCandidate& b) { return a.number < b.number; });
    QList<quintptr> ids;
    ids.reserve(visible.size());
    for (const OrderingCandidate& w : visible)
        ids.append(w.id);
    return ids;
}

std::optional<quintptr> libraryCommandKeyWindow(const std::optional<OrderingCandidate>& lastUsed,
    std::optional<quintptr> library, const QList<OrderingCandidate>& windows)
{
    // With no library, the comparison with an empty optional is true, so the last used window
    // still qualifies.
    if (lastUsed && lastUsed->id != library && isEligible(*lastUsed))
        return lastUsed->id;

    const OrderingCandidate* best = nullptr;
    for (const OrderingCandidate& w : windows) {
        if (w.id == library || !isEligible(w))
            continue;
        // Strictly greater, so among serials 3, 7, 7 the first 7 stays chosen.
        if (!best || w.number > best->number)
            best = &w;
    }
    if (best)
        return best->id;
    return library;
}

} // namespace kestrum::WindowOrderingRules
