#include "PosTagger.h"

namespace kestrum {
PosTagger::~PosTagger() = default;

void PosTagger::prepare(const QString&) const { }
} // namespace kestrum
