#pragma once

#include "core/tags/SmartTagEngine.h"

#include <memory>

namespace kestrum {

class LanguageRecognizer;
class PosTagger;
class TranslationService;

// The tag engine's backends as the application runs them. The tests and the
// benches that use real analysers take them from here too, so they measure
// the chain users run.

// CLD2 for the language.
std::shared_ptr<const LanguageRecognizer> applicationLanguageRecognizer();
// Apertium's analysers first, Hunspell where they leave gaps (and alone for German).
std::shared_ptr<const PosTagger> applicationPosTagger();
// Both of the above, with `translation` for the AI forms of tags.
SmartTagEngine::Backends applicationTagBackends(TranslationService& translation);

} // namespace kestrum
