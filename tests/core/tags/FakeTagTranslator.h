#pragma once

#include "core/tags/TagTranslator.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <atomic>

namespace kestrum::test {

// Answers from a table keyed by "text|source|target" and records every call.
// With holdCalls(), each call waits until release() lets it through, so a
// test can act while a translation is pending.
class FakeTagTranslator : public TagTranslator {
public:
    void setAnswer(const QString& text, const QString& source, const QString& target, const QString& answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.insert(text + u'|' + source + u'|' + target, answer);
    }
    // Every request gets "<text>-<target>".
    void answerEverything(bool on) { m_everything = on; }
    void holdCalls(bool on) { m_hold = on; }
    void release(int calls = 1) { m_gate.release(calls); }
    int waiting() const { return m_waiting; }

    std::optional<QString> translate(const QString& text, const QString& source, const QString& target) const override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append(text + u'|' + source + u'|' + target);
        }
        if (m_hold) {
            ++m_waiting;
            m_gate.acquire();
            --m_waiting;
        }
        QMutexLocker lock(&m_mutex);
        if (m_everything)
            return text + u'-' + target;
        const auto it = m_answers.constFind(text + u'|' + source + u'|' + target);
        if (it == m_answers.constEnd())
            return std::nullopt;
        return *it;
    }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QString> m_answers;
    mutable QStringList m_calls;
    std::atomic<bool> m_everything{false};
    std::atomic<bool> m_hold{false};
    mutable std::atomic<int> m_waiting{0};
    mutable QSemaphore m_gate;
};

} // namespace kestrum::test
