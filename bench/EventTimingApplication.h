#pragma once
// An application object that times every event it delivers on the main
// thread, so that a long stall of the main thread can be pinned on the object
// and the event that held it (queued calls arrive as MetaCall events to their
// context object).

#include "ThreadCpu.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QThread>
#include <algorithm>
#include <string>

namespace kestrum::bench {

class EventTimingApplication : public QGuiApplication {
public:
    struct Slow {
        std::string receiver; // class and object name
        int type = 0; // QEvent::Type
        double wallMs = 0;
        double cpuMs = 0;
        int mark = 0; // what the bench was doing (setMark)
    };

    using QGuiApplication::QGuiApplication;

    // Notes the events that take at least `minMs` of wall or processor time.
    void startRecording(double minMs)
    {
        m_minMs = minMs;
        m_slow.clear();
        m_recording = true;
    }
    QList<Slow> stopRecording()
    {
        m_recording = false;
        std::sort(m_slow.begin(), m_slow.end(), [](const Slow& a, const Slow& b) { return a.cpuMs > b.cpuMs; });
        return m_slow;
    }
    void setMark(int mark) { m_mark = mark; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_recording || m_depth > 0 || QThread::currentThread() != thread())
            return QGuiApplication::notify(receiver, event);
        const int type = event->type(); // the event may be gone afterwards
        std::string name = receiver->metaObject()->className();
        if (!receiver->objectName().isEmpty())
            name += " " + receiver->objectName().toStdString();
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        ++m_depth;
        const bool result = QGuiApplication::notify(receiver, event);
        --m_depth;
        const double cpuMs = threadCpuMs() - cpu;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        if (wallMs >= m_minMs || cpuMs >= m_minMs)
            m_slow.append(Slow{std::move(name), type, wallMs, cpuMs, m_mark});
        return result;
    }

private:
    bool m_recording = false;
    double m_minMs = 0;
    int m_depth = 0;
    int m_mark = 0;
    QList<Slow> m_slow;
};

} // namespace kestrum::bench
