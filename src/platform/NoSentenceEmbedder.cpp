/*
 * Gives fixed negative answers whatever the arguments, so it needs no state or locking.
 */
#include "NoSentenceEmbedder.h"

namespace kestrum {

bool NoSentenceEmbedder::hasLanguage(const QString&) const
{
    return false;
}

std::optional<SentenceVector> NoSentenceEmbedder::vector(const QString&, const QString&) const
{
    return std::nullopt;
}

} // namespace kestrum
