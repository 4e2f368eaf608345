#include "PosTagger.h"

namespace kestrum {
PosTagger::~PosTagger() = default;
}
