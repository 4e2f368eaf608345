#pragma once

#include "platform/SentenceEmbedder.h"

#include <QHash>
#include <QSet>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kestrum {

// Deterministic sentence vectors for tests. A text gets the vector set for it
// with setVector, otherwise the sum of one fixed pseudo-random vector per
// word (so texts that share words point in similar directions). Language
// checks can be held at a gate to let a test overlap two callers.
class FakeSentenceEmbedder : public SentenceEmbedder {
public:
    explicit FakeSentenceEmbedder(int dimensions = 16);

    void setLanguages(const QStringList& languages);
    // An exact vector for `text` in `language`; nothing means the model gives no vector.
    void setVector(const QString& text, const QString& language, std::optional<SentenceVector> vector);

    // Languages whose model is still being made: vector() of them counts as a wait.
    void setPreparing(const QStringList& languages);

    bool hasLanguage(const QString& language) const override;
    std::optional<SentenceVector> vector(const QString& text, const QString& language) const override;
    bool isPreparing(const QString& language) const override;

    int languageChecks() const { return m_languageChecks.load(); }
    int vectorCalls() const { return m_vectorCalls.load(); }
    // vector() calls for a language while it was preparing.
    int waitsForPreparing() const { return m_waitsForPreparing.load(); }
    // Texts passed to vector(), in call order.
    QStringList embeddedTexts() const;

    // While held, hasLanguage() blocks until released.
    void holdLanguageChecks();
    void releaseLanguageChecks();
    // Waits until at least one hasLanguage() call is blocked at the gate.
    bool waitForHeldCheck(int timeoutMs) const;

private:
    SentenceVector wordVector(const QString& word) const;

    const int m_dimensions;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_gateChanged;
    QSet<QString> m_languages;
    QSet<QString> m_preparing;
    QHash<QString, std::optional<SentenceVector>> m_vectors; // key: language + '\n' + text
    mutable QStringList m_embedded;
    bool m_held = false;
    mutable int m_waitingAtGate = 0;
    mutable std::atomic<int> m_languageChecks{0};
    mutable std::atomic<int> m_vectorCalls{0};
    mutable std::atomic<int> m_waitsForPreparing{0};
};

} // namespace kestrum
