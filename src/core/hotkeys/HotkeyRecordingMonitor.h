#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace kestrum {

class HotkeyRecorder;

// The application-wide key-event monitor of a hot-key recording: while the
// recorder records, every key event addressed to one of the application's own
// windows is turned into stored form and given to the recorder, which decides
// whether it is consumed. Install it once on the application object; it does
// nothing while no recording runs.
class HotkeyRecordingMonitor : public QObject {
    Q_OBJECT
public:
    explicit HotkeyRecordingMonitor(HotkeyRecorder& recorder, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);

    QPointer<HotkeyRecorder> m_recorder;
};

} // namespace kestrum
