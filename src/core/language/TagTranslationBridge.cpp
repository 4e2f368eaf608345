/*
 * Gathers single translation requests into batches of one language pair and runs them one at a
 * time on a worker thread. request() hands each request over to the object's own thread, where
 * enqueue(), dispatch() and finishBatch() work on the queue without a lock. Each finished batch
 * schedules the next dispatch. sweep() gives up on requests that waited too long, and shutdown()
 * answers whatever is left with nothing.
 */
#include "TagTranslationBridge.h"

#include "core/async/ThenLater.h"
#include "platform/LowPriorityThreads.h"
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>
#include <limits>

namespace kestrum {

// The caller's side of one request, answered exactly once. An answer that is
// dropped unanswered (its queued hop never ran) still resolves to nothing.
class TagTranslationBridge::Answer {
public:
    Answer() { m_promise.start(); }
    // A QPromise destroyed unfinished cancels its future, which then holds no result to read; this
    // gives it one.
    ~Answer() { give(std::nullopt); }
    QFuture<std::optional<QString>> future() { return m_promise.future(); }
    void give(std::optional<QString> value)
    {
        // The destructor comes here after a normal answer too, and the promise must not be
        // finished twice.
        if (m_given)
            return;
        m_given = true;
        m_promise.addResult(std::move(value));
        m_promise.finish();
    }

private:
    QPromise<std::optional<QString>> m_promise;
    bool m_given = false;
};

TagTranslationBridge::TagTranslationBridge(const Translator& translator, QObject* parent)
    : TagTranslationBridge(translator, Options{}, parent)
{
}

TagTranslationBridge::TagTranslationBridge(const Translator& translator, Options options, QObject* parent)
    : QObject(parent)
    , m_translator(translator)
    , m_options(std::move(options))
{
    m_worker.setMaxThreadCount(1);
    if (m_options.workerNiceness > 0)
        LowPriorityThreads::fill(m_worker, m_options.workerNiceness);
}

TagTranslationBridge::~TagTranslationBridge()
{
    shutdown();
    // The running task uses the translator through a bare pointer, so it must end before the
    // destructor returns and the owner may destroy the translator. shutdown() comes first because
    // it asks that task to stop.
    m_worker.waitForDone();
}

qint64 TagTranslationBridge::now() const
{
    if (m_options.clock)
        return m_options.clock();
    using namespace std::chrono;
    // A steady clock, so a change of the system time neither expires requests nor stretches a
    // hold.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QFuture<std::optional<QString>> TagTranslationBridge::request(const QString& text, const QString& from,
                                                              const QString& to)
{
    Pending pending{QUuid::createUuid(), text, from, to, 0, std::make_shared<Answer>()};
    auto future = pending.answer->future();
    // Shut down: nothing, at once. The bridge's thread may be the one
    // waiting for the asker to end (the application's quit).
    if (m_shutDown.load()) {
        pending.answer->give(std::nullopt);
        return future;
    }
    // On the bridge's own thread this calls enqueue() at once; from another thread it is posted to
    // the event loop.
    QMetaObject::invokeMethod(this, [this, pending = std::move(pending)]() mutable { enqueue(std::move(pending)); });
    return future;
}

void TagTranslationBridge::enqueue(Pending pending)
{
    // Checked again, since shutdown() may have run while the call was posted; an entry added after
    // it would wait in a queue that is no longer served.
    if (m_shutDown) {
        pending.answer->give(std::nullopt);
        return;
    }
    pending.enqueuedAt = now();
    m_queue.append(std::move(pending));
    startSweeperIfNeeded();
    scheduleDispatch();
}

void TagTranslationBridge::startSweeperIfNeeded()
{
    if (m_sweeper)
        return;
    m_sweeper = new QTimer(this);
    m_sweeper->setInterval(m_options.sweepIntervalMs);
    connect(m_sweeper, &QTimer::timeout, this, &TagTranslationBridge::sweep);
    m_sweeper->start();
}

void TagTranslationBridge::sweep()
{
    const qint64 t = now();
    // Expired requests are answered only after the loop: an answer can run the asker's
    // continuation right here, and a new request made in it would append to m_queue and break the
    // iterator.
    QList<Pending> expired;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        // Only waiting requests expire, not those in flight. As the check runs once per sweep
        // interval, a request may wait about one interval longer than expiryMs.
        if (t - it->enqueuedAt > m_options.expiryMs) {
            expired.append(std::move(*it));
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& pending : expired)
        pending.answer->give(std::nullopt);
}

void TagTranslationBridge::holdFor(qint64 ms)
{
    // A shorter hold never cuts a longer one: held at 1000 for 5000 ms gives 6000, and a further
    // 1000 ms asked for at 2000 leaves it there.
    m_heldUntil = std::max(m_heldUntil, now() + ms);
}

void TagTranslationBridge::scheduleDispatch()
{
    if (m_dispatchScheduled)
        return;
    m_dispatchScheduled = true;
    // Queued, so that requests arriving together share a batch.
    QMetaObject::invokeMethod(this, &TagTranslationBridge::dispatch, Qt::QueuedConnection);
}

void TagTranslationBridge::dispatch()
{
    // Cleared before the early returns, or no later request could schedule a dispatch again.
    m_dispatchScheduled = false;
    if (m_shutDown || m_inFlight || m_queue.isEmpty())
        return;
    // The timer comes back to dispatch(), which works out the wait anew, so a hold that was
    // extended, or is too long for an int, is waited out in steps.
    if (const qint64 wait = m_heldUntil - now(); wait > 0) {
        if (!m_holdTimer) {
            m_holdTimer = new QTimer(this);
            m_holdTimer->setSingleShot(true);
            connect(m_holdTimer, &QTimer::timeout, this, &TagTranslationBridge::dispatch);
        }
        m_holdTimer->start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
        return;
    }

    Batch batch;
    batch.id = ++m_nextBatchId;
    const QString source = m_queue.first().source;
    const QString target = m_queue.first().target;
    // The oldest request picks the pair, and others of that pair join from anywhere in the queue
    // while there is room. From en-de, en-fr, en-de the first and third go out together, and en-fr
    // leads the next batch.
    for (auto it = m_queue.begin(); it != m_queue.end() && batch.entries.size() < m_options.maxBatchSize;) {
        if (it->source == source && it->target == target) {
            batch.entries.append(std::move(*it));
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    QStringList texts;
    for (const Pending& pending : std::as_const(batch.entries))
        texts << pending.text;

    // Taken before the batch is moved. The task works on copies and the token, because shutdown()
    // may drop m_inFlight while the translation still runs.
    const quint64 id = batch.id;
    const std::stop_token token = batch.stop.get_token();
    m_inFlight = std::move(batch);
    const Translator* translator = &m_translator;
    const QFuture<TranslatorReply> reply = QtConcurrent::run(&m_worker, [translator, texts, source, target, token] {
        return translator->translate(texts, source, target, token);
    });
    thenLater(reply, this, [this, id](const TranslatorReply& answer) { finishBatch(id, answer); });
}

void TagTranslationBridge::finishBatch(quint64 batchId, const TranslatorReply& reply)
{
    if (!m_inFlight || m_inFlight->id != batchId)
        return; // answered by shutdown()
    // Moved out before anyone is told, so a slot or continuation that calls shutdown() cannot
    // destroy the entries this method still loops over.
    Batch batch = std::move(*m_inFlight);
    m_inFlight.reset();

    const bool cancelled = batch.stop.stop_requested() || reply.status == TranslatorReply::Status::Cancelled;
    // A cancelled batch says nothing about its pair. The signal goes out before the next dispatch
    // is scheduled.
    if (!cancelled && reply.status == TranslatorReply::Status::Failed)
        emit pairFailed(batch.entries.first().source, batch.entries.first().target);

    const bool ok = !cancelled && reply.status == TranslatorReply::Status::Ok;
    for (qsizetype i = 0; i < batch.entries.size(); ++i) {
        std::optional<QString> value;
        // Replies are matched by position. Three requests answered with "a" and "" get "a",
        // nothing and nothing.
        if (ok && i < reply.texts.size() && !reply.texts[i].isEmpty())
            value = reply.texts[i];
        batch.entries[i].answer->give(std::move(value));
    }
    scheduleDispatch();
}

void TagTranslationBridge::shutdown()
{
    // The exchange lets the destructor call this again without effect. It also sets the flag
    // before any answer goes out, so a request made from a continuation is refused at once.
    if (m_shutDown.exchange(true))
        return;
    if (m_sweeper)
        m_sweeper->stop();
    if (m_holdTimer)
        m_holdTimer->stop();
    if (m_inFlight) {
        m_inFlight->stop.request_stop();
        for (Pending& pending : m_inFlight->entries)
            pending.answer->give(std::nullopt);
        m_inFlight.reset();
    }
    // The queue is emptied first, so the loop runs over a list that continuations cannot change.
    const QList<Pending> waiting = std::exchange(m_queue, {});
    for (const Pending& pending : waiting)
        pending.answer->give(std::nullopt);
}

} // namespace kestrum
