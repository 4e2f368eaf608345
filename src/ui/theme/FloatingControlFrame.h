#pragma once

#include <QWidget>

namespace kestrum {

// A container that gives its contents the floating-control surface. Its
// contents margins keep the children inside the rounded rectangle and leave
// room for the shadow around it.
class FloatingControlFrame : public QWidget {
    Q_OBJECT
public:
    explicit FloatingControlFrame(QWidget* parent = nullptr, qreal cornerRadius = 16.0);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    // The control's own rectangle: the widget less the shadow margin.
    QRectF controlRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius;
};

} // namespace kestrum
