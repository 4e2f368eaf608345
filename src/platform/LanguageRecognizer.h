#pragma once

#include <QString>
#include <optional>

namespace kestrum {

// Names the dominant language of a text. Identifiers are BCP-47 style as the
// rest of the system uses them: "en", "ru", "de", "pt", "zh-Hans", "zh-Hant",
// "ja", "uk", ... Nothing when the text is too short or the guess unreliable.
// Implementations must be safe to call from any thread.
class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer();
    virtual std::optional<QString> dominantLanguage(const QString& text) const = 0;
};

} // namespace kestrum
