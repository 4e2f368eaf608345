#include "core/shell/ServiceImageDecoder.h"

#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

ServiceImageDecoder::ServiceImageDecoder(QObject* parent)
    : QObject(parent)
{
}

ServiceImageDecoder::~ServiceImageDecoder() = default;

bool ServiceImageDecoder::decode(const QByteArray& bytes, Completion completion)
{
    if (m_waiting.size() >= maxWaiting)
        return false;
    m_waiting.enqueue({bytes, std::move(completion)});
    if (!m_busy)
        startNext();
    return true;
}

void ServiceImageDecoder::startNext()
{
    if (m_waiting.isEmpty()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    const quint64 generation = ++m_generation;
    Request request = m_waiting.dequeue();
    // The continuation belongs to this object: a destroyed decoder drops it.
    // It never runs inside decode(), however quickly the check ends.
    const QFuture<ServiceRequest::DecodedImage> check =
        QtConcurrent::run(backgroundPool(), [bytes = request.bytes] { return ServiceRequest::checkImage(bytes); });
    thenLater(
        check, this,
        [this, generation, completion = std::move(request.completion)](const ServiceRequest::DecodedImage& decoded) {
            const QPointer<ServiceImageDecoder> self(this);
            Done done = [self, generation] {
                if (self)
                    self->finishOne(generation);
            };
            if (completion)
                completion(decoded, std::move(done));
            else
                done();
        });
}

void ServiceImageDecoder::finishOne(quint64 generation)
{
    // A second call of the same `done` changes nothing.
    if (!m_busy || generation != m_generation)
        return;
    // Later, so a completion that calls done() inside decode()'s caller never recurses.
    QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
    m_generation++;
}

} // namespace kestrum
