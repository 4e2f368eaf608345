#pragma once

#include "platform/LanguageRecognizer.h"

#include <QHash>

namespace kestrum {

// Answers from a table of exact texts; everything else gets the fallback.
class FakeLanguageRecognizer : public LanguageRecognizer {
public:
    void setAnswer(const QString& text, std::optional<QString> language) { m_answers.insert(text, language); }
    void setFallback(std::optional<QString> language) { m_fallback = std::move(language); }

    std::optional<QString> dominantLanguage(const QString& text) const override;

private:
    QHash<QString, std::optional<QString>> m_answers;
    std::optional<QString> m_fallback;
};

} // namespace kestrum
