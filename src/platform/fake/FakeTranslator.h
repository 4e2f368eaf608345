#pragma once

#include "platform/Translator.h"

#include <QHash>
#include <QList>
#include <condition_variable>
#include <mutex>

namespace kestrum {

// A translator for tests. Pairs are unsupported unless set; a text without a
// set translation comes back as "<target>:<text>". Calls are recorded. In
// delayed mode every call waits until the test releases it or its stop token
// is triggered, which gives Cancelled (or Failed, to play a call that throws
// because it was cancelled).
class FakeTranslator : public Translator {
public:
    struct Call {
        QString source;
        QString target;
        QStringList texts;
    };

    void setAvailability(const QString& source, const QString& target, TranslationAvailability availability);
    void setTranslation(const QString& source, const QString& target, const QString& text, const QString& result);
    // A pair whose calls fail.
    void setFailing(const QString& source, const QString& target, bool failing);
    // Answers only the first `count` texts of each call.
    void setReplyLimit(int count);

    void setDelayed(bool delayed);
    void setFailOnStop(bool fail);
    // Lets every call waiting now go on.
    void releaseWaiting();

    TranslationAvailability availability(const QString& source, const QString& target) const override;
    TranslatorReply translate(const QStringList& texts, const QString& source, const QString& target,
                              std::stop_token stop) const override;

    QList<Call> calls() const;
    int availabilityQueries() const;

private:
    static QString pairKey(const QString& source, const QString& target);

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_changed;
    QHash<QString, TranslationAvailability> m_availability;
    QHash<QString, QString> m_translations;
    QHash<QString, bool> m_failing;
    int m_replyLimit = -1;
    bool m_delayed = false;
    bool m_failOnStop = false;
    quint64 m_releases = 0;
    mutable QList<Call> m_calls;
    mutable int m_availabilityQueries = 0;
};

} // namespace kestrum
