#pragma once

#include "core/shell/ServiceRequest.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <functional>

namespace kestrum {

// Decodes the images other programs send, away from the main thread and one
// at a time, so a burst of large images neither blocks the interface nor
// holds several decoded images at once: the next image is decoded only after
// the previous one's `done` ran (when its capture has ended). Requests beyond
// the queue's bound are refused at once. Completions run on the main thread,
// in request order.
class ServiceImageDecoder : public QObject {
    Q_OBJECT
public:
    // Call `done` exactly once, when the decoded image is no longer needed.
    using Done = std::function<void()>;
    using Completion = std::function<void(const ServiceRequest::DecodedImage&, Done done)>;

    // Requests waiting behind the one being decoded.
    static constexpr int maxWaiting = 8;

    explicit ServiceImageDecoder(QObject* parent = nullptr);
    ~ServiceImageDecoder() override;

    // Returns false (and never runs `completion`) when the queue is full.
    bool decode(const QByteArray& bytes, Completion completion);

    // Requests waiting, plus the one being decoded or captured.
    int pending() const { return int(m_waiting.size()) + (m_busy ? 1 : 0); }

private:
    struct Request {
        QByteArray bytes;
        Completion completion;
    };
    void startNext();
    void finishOne(quint64 generation);

    QQueue<Request> m_waiting;
    bool m_busy = false;
    quint64 m_generation = 0;
};

} // namespace kestrum
