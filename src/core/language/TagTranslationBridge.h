#pragma once

#include "platform/Translator.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QTimer;

namespace kestrum {

// The queue in front of the translation worker. Callers queue a text with its
// language pair and get a future; one worker thread serves the queue head
// first, translating every queued text of the head's pair in one batch. A
// request that waits more than a minute is answered with nothing at the next
// sweep (every 30 s). A batch that fails is reported through pairFailed; a
// batch cut short by shutdown() is not a failure. Lives on the thread that
// made it (the main thread); request() may be called from any thread.
class TagTranslationBridge : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Monotonic milliseconds; empty means the steady clock.
        std::function<qint64()> clock;
        qint64 expiryMs = 60000;
        int sweepIntervalMs = 30000;
        int maxBatchSize = 64;
        // Above 0: the translator runs (and starts its programs) at this
        // nice value, below the window's thread.
        int workerNiceness = 0;
    };

    explicit TagTranslationBridge(const Translator& translator, QObject* parent = nullptr);
    TagTranslationBridge(const Translator& translator, Options options, QObject* parent = nullptr);
    ~TagTranslationBridge() override;

    // The translation of `text`, or nothing. The future is fulfilled on the
    // bridge's thread: never block that thread waiting for it.
    QFuture<std::optional<QString>> request(const QString& text, const QString& from, const QString& to);

    // Cancels the batch in flight and answers every waiting request with
    // nothing; later requests are answered with nothing at once.
    void shutdown();

    // Requests waiting for a batch (not those in flight). Bridge thread only.
    qsizetype queuedCount() const { return m_queue.size(); }

    // No batch starts for `ms` from now (the batch in flight goes on): the
    // translator's programs would take the processor and the memory the
    // window needs while the user types. A later hold extends an earlier one.
    // Bridge thread only.
    void holdFor(qint64 ms);

signals:
    void pairFailed(const QString& source, const QString& target);

private:
    class Answer;
    struct Pending {
        QUuid id;
        QString text;
        QString source;
        QString target;
        qint64 enqueuedAt = 0;
        std::shared_ptr<Answer> answer;
    };
    struct Batch {
        quint64 id = 0;
        QList<Pending> entries;
        std::stop_source stop;
    };

    qint64 now() const;
    void enqueue(Pending pending);
    void startSweeperIfNeeded();
    void sweep();
    void scheduleDispatch();
    void dispatch();
    void finishBatch(quint64 batchId, const TranslatorReply& reply);

    const Translator& m_translator;
    Options m_options;
    QList<Pending> m_queue;
    QTimer* m_sweeper = nullptr;
    QTimer* m_holdTimer = nullptr;
    qint64 m_heldUntil = 0;
    std::optional<Batch> m_inFlight;
    quint64 m_nextBatchId = 0;
    bool m_dispatchScheduled = false;
    // Read by request() on any thread.
    std::atomic<bool> m_shutDown{false};
    QThreadPool m_worker;
};

} // namespace kestrum
