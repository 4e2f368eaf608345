/*
 * Answers from tables keyed by language pair, with one mutex around all state. translate() logs
 * the call, optionally waits for a release or a stop request, then checks for a set failure and
 * finally builds the texts. Availability is a separate table that translate() does not consult.
 */
#include "FakeTranslator.h"


namespace kestrum {

QString FakeTranslator::pairKey(const QString& source, const QString& target)
{
    return source + QLatin1Char('|') + target;
}

void FakeTranslator::setAvailability(const QString& source, const QString& target,
                                     TranslationAvailability availability)
{
    std::lock_guard lock(m_mutex);
    m_availability.insert(pairKey(source, target), availability);
}

void FakeTranslator::setTranslation(const QString& source, const QString& target, const QString& text,
                                    const QString& result)
{
    std::lock_guard lock(m_mutex);
    m_translations.insert(pairKey(source, target) + QLatin1Char('|') + text, result);
}

void FakeTranslator::setFailing(const QString& source, const QString& target, bool failing)
{
    std::lock_guard lock(m_mutex);
    m_failing.insert(pairKey(source, target), failing);
}

void FakeTranslator::setReplyLimit(int count)
{
    std::lock_guard lock(m_mutex);
    m_replyLimit = count;
}

void FakeTranslator::setDelayed(bool delayed)
{
    std::lock_guard lock(m_mutex);
    m_delayed = delayed;
}

void FakeTranslator::setFailOnStop(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failOnStop = fail;
}

void FakeTranslator::releaseWaiting()
{
    {
        std::lock_guard lock(m_mutex);
        // A counter rather than a flag: each release frees the calls waiting at that moment, and
        // later calls wait for the next one without any reset.
        ++m_releases;
    }
    m_changed.notify_all();
}

TranslationAvailability FakeTranslator::availability(const QString& source, const QString& target) const
{
    std::lock_guard lock(m_mutex);
    ++m_availabilityQueries;
    return m_availability.value(pairKey(source, target), TranslationAvailability::Unsupported);
}

TranslatorReply FakeTranslator::translate(const QStringList& texts, const QString& source, const QString& target,
                                          std::stop_token stop) const
{
    std::unique_lock lock(m_mutex);
    // Logged before the wait, so a test can see a call that is still blocked.
    m_calls.append({source, target, texts});

    TranslatorReply reply;
    if (m_delayed) {
        // A release made before this point does not count for this call. Turning the delay off
        // does not wake it either.
        const quint64 releasesAtStart = m_releases;
        // The mutex is free during the wait, so setters still work and the failure and reply limit
        // read below are the current ones. The result is false only if a stop was requested with
        // no release since the start.
        const bool released = m_changed.wait(lock, stop, [&] { return m_releases != releasesAtStart; });
        if (!released) {
            reply.status = m_failOnStop ? TranslatorReply::Status::Failed : TranslatorReply::Status::Cancelled;
            return reply;
        }
    }
    if (m_failing.value(pairKey(source, target)))
        return reply;

    reply.status = TranslatorReply::Status::Ok;
    for (const QString& text : texts) {
        // A negative limit means no limit. With limit 2 and three texts the reply holds two texts
        // and is still Ok, which lets a test produce a short reply.
        if (m_replyLimit >= 0 && reply.texts.size() >= m_replyLimit)
            break;
        const QString k = pairKey(source, target) + QLatin1Char('|') + text;
        // Without a set translation the text comes back marked with the target: "Hello" to "de"
        // gives "de:Hello".
        reply.texts << m_translations.value(k, target + QLatin1Char(':') + text);
    }
    return reply;
}

QList<FakeTranslator::Call> FakeTranslator::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

int FakeTranslator::availabilityQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_availabilityQueries;
}

} // namespace kestrum
