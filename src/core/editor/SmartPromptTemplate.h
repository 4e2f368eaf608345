#pragma once

#include "core/capture/ScreenshotAnnotation.h"
#include "core/settings/AppLanguage.h"

#include <QString>

#include <optional>

namespace kestrum {

class LanguageRecognizer;

// The Markdown prompt template the editor builds from a screenshot's
// recognised text and annotation, and the gate that decides whether it can.
class SmartPromptTemplate {
public:
    static constexpr qsizetype excerptLimit = 600;      // user-perceived characters
    static constexpr qsizetype detectionSample = 2000;  // user-perceived characters

    enum class GateKind { available, noText, unsupportedLanguage };
    struct Gate {
        GateKind kind = GateKind::noText;
        QString languageCode; // with unsupportedLanguage

        friend bool operator==(const Gate&, const Gate&) = default;
    };

    // Recognised text is needed, and its language must be one the language
    // services know (a text whose language cannot be named passes).
    static Gate gate(const std::optional<QString>& ocrText, const LanguageRecognizer& recognizer);
    // The generate button's help text for a gate outcome.
    static QString help(const Gate& gate, AppLanguage language);

    // The template; empty when the gate is not open.
    static QString text(const std::optional<QString>& ocrText, const std::optional<ScreenshotAnnotation>& annotation,
                        AppLanguage language, const LanguageRecognizer& recognizer);

    // The trimmed text, or when longer than `limit` its first `limit`
    // characters cut back to the last sentence end (". ! ? ; …"), else to the
    // last line end; code is cut at line ends only.
    static QString cleanedExcerpt(const QString& text, qsizetype limit, bool codeScene);

    // The draft with the template appended after a blank line, or the
    // template alone when the draft is only white space.
    static QString appended(const QString& draft, const QString& templateText);

    // The language's name in the interface language, else the code.
    static QString languageName(const QString& code, AppLanguage language);
};

} // namespace kestrum
