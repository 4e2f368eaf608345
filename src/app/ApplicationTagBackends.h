#pragma once

#include "core/tags/SmartTagEngine.h"

namespace kestrum {

class TranslationService;

// The tag engine's backends as the application runs them: CLD2 for the
// language; Apertium's analysers first, Hunspell where they leave gaps (and
// alone for German); `translation` for the AI forms of tags.
SmartTagEngine::Backends applicationTagBackends(TranslationService& translation);

} // namespace kestrum
