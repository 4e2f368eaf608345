/*
 * Serves fixed lines and logs the request under a mutex, so calls may come from several threads.
 */
#include "FakeTextRecognizer.h"

namespace kestrum {

QStringList FakeTextRecognizer::recognizeLines(const QImage&, const QStringList& languages) const
{
    ++m_calls;
    std::lock_guard lock(m_mutex);
    m_lastLanguages = languages;
    return m_lines;
}

TextRecognition FakeTextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                              const LanguagesFound& found) const
{
    // The languages are reported before the base class does the recognition, and an empty list is
    // not reported at all.
    if (found && !m_found.isEmpty())
        found(m_found);
    return TextRecognizer::recognize(image, languages, found);
}

QStringList FakeTextRecognizer::lastLanguages() const
{
    std::lock_guard lock(m_mutex);
    return m_lastLanguages;
}

} // namespace kestrum
