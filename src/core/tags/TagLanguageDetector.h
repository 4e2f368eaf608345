#pragma once

#include "platform/LanguageRecognizer.h"

#include <QString>
#include <memory>

namespace kestrum {

// Names the tag language ("ru", "en", "de", "fr", "es", "it") of a text:
// any Cyrillic letter means Russian; a single word is looked up in the tag
// dictionary; anything else goes to the language recogniser, whose answers
// outside the six (and no answer) mean English.
class TagLanguageDetector {
public:
    explicit TagLanguageDetector(std::shared_ptr<const LanguageRecognizer> recognizer);

    QString detectLanguage(const QString& text) const;

    // The recogniser's answer mapped to the six, or nothing.
    std::optional<QString> recognizedTagLanguage(const QString& text) const;

    // The tag language of any text that holds some text in `language`,
    // whatever else it holds: Russian for a Cyrillic language. Nothing for
    // the others, whose share of the text decides.
    static std::optional<QString> languageWhenPresent(const QString& language);

private:
    std::shared_ptr<const LanguageRecognizer> m_recognizer;
};

} // namespace kestrum
