#pragma once

#include <QTimer>
#include <QWidget>

namespace kestrum {

// A small spinning arc: something is loading. It turns only while visible.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int side = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One frame of the turn, drawn once per size, colour and pixel ratio.
    static QPixmap frame(int side, const QColor& color, qreal dpr, int step);

    QTimer m_timer;
    int m_side;
    int m_step = 0;
};

} // namespace kestrum
