#include "SentenceEmbedder.h"

namespace kestrum {
SentenceEmbedder::~SentenceEmbedder() = default;
}
