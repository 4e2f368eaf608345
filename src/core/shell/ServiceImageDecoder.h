#pragma once

#include "core/shell/ServiceRequest.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <functional>

namespace kestrum {

// Decodes the images other programs send, away from the main thread and one
// at a time, so a burst of large images neither blocks the interface nor
// holds several decoded images at once. Requests beyond the queue's bound are
// refused at once. Completions run on the main thread, in request order.
class ServiceImageDecoder : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const ServiceRequest::DecodedImage&)>;

    // Requests waiting behind the one being decoded.
    static constexpr int maxWaiting = 8;

    explicit ServiceImageDecoder(QObject* parent = nullptr);
    ~ServiceImageDecoder() override;

    // Returns false (and never runs `completion`) when the queue is full.
    bool decode(const QByteArray& bytes, Completion completion);

    int pending() const { return int(m_waiting.size()) + (m_busy ? 1 : 0); }

signals:
    void idle();

private:
    struct Request {
        QByteArray bytes;
        Completion completion;
    };
    void startNext();

    QQueue<Request> m_waiting;
    bool m_busy = false;
};

} // namespace kestrum
