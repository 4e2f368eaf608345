#pragma once

#include "platform/TextRecognizer.h"

#include <QStringList>
#include <atomic>
#include <mutex>

namespace kestrum {

// Gives fixed lines for every image and remembers the languages it was asked
// for; tells the languages it was given to find while it "reads".
class FakeTextRecognizer : public TextRecognizer {
public:
    explicit FakeTextRecognizer(QStringList lines = {}, QStringList found = {})
        : m_lines(std::move(lines))
        , m_found(std::move(found))
    { }

    QStringList recognizeLines(const QImage& image, const QStringList& languages) const override;
    using TextRecognizer::recognize;
    TextRecognition recognize(const QImage& image, const QStringList& languages,
                              const LanguagesFound& found) const override;

    QStringList lastLanguages() const;
    int calls() const { return m_calls.load(); }

private:
    QStringList m_lines;
    QStringList m_found;
    mutable std::mutex m_mutex;
    mutable QStringList m_lastLanguages;
    mutable std::atomic<int> m_calls{0};
};

} // namespace kestrum
