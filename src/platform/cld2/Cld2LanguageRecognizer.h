#pragma once

#include "platform/LanguageRecognizer.h"

namespace kestrum {

// Dominant language through CLD2. Chinese comes back as "zh-Hans" or
// "zh-Hant" by script; an unreliable or unknown guess is nothing. Only the
// first 256 KiB of a text are read, which is plenty to tell its language.
class Cld2LanguageRecognizer : public LanguageRecognizer {
public:
    std::optional<QString> dominantLanguage(const QString& text) const override;
};

} // namespace kestrum
