#pragma once

#include <QObject>

namespace kestrum {

// Application-wide event filter behind WindowOrdering: gives each top-level
// window its creation serial when it is first shown, and records the window
// that becomes active as the last used one.
class WindowOrderingObserver : public QObject {
    Q_OBJECT
public:
    explicit WindowOrderingObserver(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Gives `window` the next serial unless it has one.
    static void assignNumber(QWidget* window);
    // The serial of `window`; 0 when it has none yet.
    static quint64 number(const QWidget* window);
};

} // namespace kestrum
