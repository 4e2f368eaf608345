/*
 * Defaults prepare and release to no-ops, so taggers without loadable data need not override them.
 */
#include "PosTagger.h"

namespace kestrum {
PosTagger::~PosTagger() = default;

void PosTagger::prepare(const QString&) const { }

void PosTagger::release() const { }
} // namespace kestrum
