#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// A card's tag names in the order its chips show them: the active tag (the
// tag whose list the window shows) first, the others in the prompt's order.
struct CardTagOrder {
    QStringList names;
    // Whether names[0] is the active tag: it is then drawn active and is
    // always shown, even when it alone is wider than the line.
    bool firstIsActive = false;

    // The active tag is the first name equal to `activeTag` ignoring case,
    // as tag names are matched everywhere; it moves to the front and the
    // others keep their order. Without a match the order is unchanged.
    static CardTagOrder withActiveFirst(const QStringList& tags, const std::optional<QString>& activeTag);

    bool isActive(qsizetype index) const { return firstIsActive && index == 0; }
    // The first two names: the compact cards show no more.
    CardTagOrder firstTwo() const;
};

} // namespace kestrum
