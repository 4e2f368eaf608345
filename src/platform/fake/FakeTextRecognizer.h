#pragma once

#include "platform/TextRecognizer.h"

#include <QStringList>
#include <atomic>
#include <mutex>

namespace kestrum {

// Gives fixed lines for every image and remembers the languages it was asked for.
class FakeTextRecognizer : public TextRecognizer {
public:
    explicit FakeTextRecognizer(QStringList lines = {}) : m_lines(std::move(lines)) {}

    QStringList recognizeLines(const QImage& image, const QStringList& languages) const override;

    QStringList lastLanguages() const;
    int calls() const { return m_calls.load(); }

private:
    QStringList m_lines;
    mutable std::mutex m_mutex;
    mutable QStringList m_lastLanguages;
    mutable std::atomic<int> m_calls{0};
};

} // namespace kestrum
