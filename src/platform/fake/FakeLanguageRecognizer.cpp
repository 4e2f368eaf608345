/*
 * Looks up the exact text; a stored empty answer is returned as is, not replaced by the fallback.
 */
#include "FakeLanguageRecognizer.h"

namespace kestrum {

std::optional<QString> FakeLanguageRecognizer::dominantLanguage(const QString& text) const
{
    const auto it = m_answers.constFind(text);
    return it != m_answers.constEnd() ? *it : m_fallback;
}

} // namespace kestrum
