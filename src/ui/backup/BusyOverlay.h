#pragma once

#include <QTimer>
#include <QWidget>

namespace kestrum {

// The layer over the backups window while the manager works: a dim rounded
// rectangle with a spinning indicator. It takes every click and key, so
// nothing underneath can be used meanwhile.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF ringRect() const;

    QTimer m_spin;
    int m_step = 0;
};

} // namespace kestrum
