#pragma once

#include <QObject>

namespace kestrum {

// Holds heap trims (HeapTrim) while a window of the application is shown: a
// trim holds the main thread's allocations for up to hundreds of
// milliseconds on a large heap, which the user of a window would feel. The
// tray icon does not count. A trim asked for meanwhile runs on a worker once
// the last window is hidden. Main thread only.
class HeapTrimHold : public QObject {
    Q_OBJECT
public:
    explicit HeapTrimHold(QObject* parent = nullptr);
    ~HeapTrimHold() override;

    // Whether a window other than the tray icon is shown.
    static bool anyWindowShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    bool m_scheduled = false;
};

} // namespace kestrum
