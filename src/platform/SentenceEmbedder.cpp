/*
 * Holds the interface's destructor and a default for embedders that never prepare models.
 */
#include "SentenceEmbedder.h"

namespace kestrum {

SentenceEmbedder::~SentenceEmbedder() = default;

bool SentenceEmbedder::isPreparing(const QString&) const
{
    return false;
}

} // namespace kestrum
