#include "CompoundSplitter.h"

namespace kestrum::lexical {

namespace {

constexpr qsizetype kMinPart = 3;
// A compound of more than three parts is rare; deeper splits would mostly
// cut names into chance words.
constexpr int kMaxDepth = 2;

// The linking elements a modifier may end in ("Geburtstag|s|party",
// "Hund|e|hütte", "Sonne|n|schein").
const QStringList& linkingElements()
{
    static const QStringList links = {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("er"),
                                      QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("e")};
    return links;
}

// The modifier itself when known, else without a linking element.
QString knownModifier(const QString& modifier, const CompoundSplitter::Known& known)
{
    if (known(modifier))
        return modifier;
    for (const QString& link : linkingElements()) {
        if (modifier.size() - link.size() >= kMinPart && modifier.endsWith(link)) {
            const QString bare = modifier.left(modifier.size() - link.size());
            if (known(bare))
                return bare;
        }
    }
    return {};
}

QStringList splitAt(const QString& word, const CompoundSplitter::Known& known, int depth)
{
    // The longest known head first: "schlafprobleme" is "schlaf" + "probleme",
    // not "schlafprob" + "leme".
    for (qsizetype cut = kMinPart; cut + kMinPart <= word.size(); ++cut) {
        const QString head = word.mid(cut);
        if (!known(head))
            continue;
        const QString modifier = word.left(cut);
        const QString m = knownModifier(modifier, known);
        if (!m.isEmpty())
            return {m, head};
        if (depth + 1 < kMaxDepth) {
            QStringList inner = splitAt(modifier, known, depth + 1);
            if (!inner.isEmpty()) {
                inner << head;
                return inner;
            }
        }
    }
    return {};
}

} // namespace

QStringList CompoundSplitter::split(const QString& folded, const Known& known)
{
    if (folded.size() < 2 * kMinPart || !known)
        return {};
    return splitAt(folded, known, 0);
}

} // namespace kestrum::lexical
