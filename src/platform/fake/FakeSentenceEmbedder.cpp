/*
 * Produces vectors that depend on nothing but the text, the language and the configured tables, so
 * a test sees the same numbers on every run. One mutex guards the tables, the text log and the
 * gate, while the call counters are atomic and can be read without it. hasLanguage() and
 * waitForHeldCheck() meet at the gate through a shared condition variable. A test holds the
 * checks, starts a caller, waits for it to arrive, and then releases it.
 */
#include "FakeSentenceEmbedder.h"

#include <QRegularExpression>
#include <chrono>

namespace kestrum {

namespace {

// FNV-1a over UTF-16 units instead of bytes, wrapping modulo 2^64. Unlike qHash with its
// per-process seed, it gives the same value in each run.
quint64 fnv1a(const QString& text)
{
    quint64 h = 1469598103934665603ull;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

QString key(const QString& text, const QString& language)
{
    return language + QLatin1Char('\n') + text;
}

} // namespace

FakeSentenceEmbedder::FakeSentenceEmbedder(int dimensions)
    : m_dimensions(dimensions)
{
}

void FakeSentenceEmbedder::setLanguages(const QStringList& languages)
{
    std::lock_guard lock(m_mutex);
    m_languages = QSet<QString>(languages.begin(), languages.end());
}

void FakeSentenceEmbedder::setVector(const QString& text, const QString& language,
                                     std::optional<SentenceVector> vector)
{
    std::lock_guard lock(m_mutex);
    m_vectors.insert(key(text, language), std::move(vector));
}

void FakeSentenceEmbedder::setPreparing(const QStringList& languages)
{
    std::lock_guard lock(m_mutex);
    m_preparing = QSet<QString>(languages.begin(), languages.end());
}

bool FakeSentenceEmbedder::isPreparing(const QString& language) const
{
    std::lock_guard lock(m_mutex);
    return m_preparing.contains(language);
}

bool FakeSentenceEmbedder::hasLanguage(const QString& language) const
{
    ++m_languageChecks;
    std::unique_lock lock(m_mutex);
    if (m_held) {
        ++m_waitingAtGate;
        // Wakes waitForHeldCheck(). The wait below gives up the mutex, so other calls go on while
        // this one is blocked.
        m_gateChanged.notify_all();
        m_gateChanged.wait(lock, [this] { return !m_held; });
        --m_waitingAtGate;
    }
    return m_languages.contains(language);
}

std::optional<SentenceVector> FakeSentenceEmbedder::vector(const QString& text, const QString& language) const
{
    ++m_vectorCalls;
    {
        std::lock_guard lock(m_mutex);
        m_embedded << text;
        // Only counts; the call itself does not block for a preparing language.
        if (m_preparing.contains(language))
            ++m_waitsForPreparing;
        if (!m_languages.contains(language))
            return std::nullopt;
        // A stored nothing is an answer too and is returned here, without falling through to the
        // word sum.
        const auto it = m_vectors.constFind(key(text, language));
        if (it != m_vectors.constEnd())
            return *it;
    }
    // The Unicode option makes \W respect letters outside ASCII, so accented words are not split.
    static const QRegularExpression separators(QStringLiteral("\\W+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    SentenceVector sum(m_dimensions, 0.0);
    for (const QString& word : words) {
        // The language is part of the hashed word, so the same spelling gets a different vector in
        // another language. A repeated word is added once per occurrence.
        const SentenceVector w = wordVector(language + QLatin1Char(':') + word);
        for (int i = 0; i < m_dimensions; ++i)
            sum[i] += w[i];
    }
    return sum;
}

// The seed's lowest bit is forced on because xorshift started from zero would stay at zero.
SentenceVector FakeSentenceEmbedder::wordVector(const QString& word) const
{
    // xorshift from the word's hash: values in [-1, 1).
    quint64 state = fnv1a(word) | 1u;
    SentenceVector v(m_dimensions);
    for (int i = 0; i < m_dimensions; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The shift leaves 53 bits, which a double holds exactly. Dividing by 2^52 gives [0, 2); a
        // state of 2^63 becomes 2^52, then 1, and ends as 0.
        v[i] = double(state >> 11) / double(1ull << 52) - 1.0;
    }
    return v;
}

QStringList FakeSentenceEmbedder::embeddedTexts() const
{
    std::lock_guard lock(m_mutex);
    return m_embedded;
}

void FakeSentenceEmbedder::holdLanguageChecks()
{
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void FakeSentenceEmbedder::releaseLanguageChecks()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_gateChanged.notify_all();
}

bool FakeSentenceEmbedder::waitForHeldCheck(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Returns at once if a check is already waiting, and false when the time runs out first.
    return m_gateChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_waitingAtGate > 0; });
}

} // namespace kestrum
