#include "core/shell/ServiceImageDecoder.h"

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
        emit idle();
        return;
    }
    m_busy = true;
    Request request = m_waiting.dequeue();
    // The continuation belongs to this object: a destroyed decoder drops it.
    QtConcurrent::run([bytes = request.bytes] { return ServiceRequest::checkImage(bytes); })
        .then(this, [this, completion = std::move(request.completion)](const ServiceRequest::DecodedImage& decoded) {
            if (completion)
                completion(decoded);
            startNext();
        });
}

} // namespace kestrum
