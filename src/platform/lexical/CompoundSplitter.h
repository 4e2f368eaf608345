#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace kestrum::lexical {

// Splits a closed compound the lexicon does not list into words it does
// ("schlafprobleme" -> "schlaf", "probleme"; "haushaltsbudget" ->
// "haushalt", "budget"), so that German queries such as "Nudelrezept" still
// mean noodles and recipes. The last part is the head of the compound.
class CompoundSplitter {
public:
    using Known = std::function<bool(const QString&)>;

    // The parts of `folded` (modifiers first, head last), each known; empty
    // when no split into known words of at least three letters exists.
    static QStringList split(const QString& folded, const Known& known);
};

} // namespace kestrum::lexical
