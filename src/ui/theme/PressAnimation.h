#pragma once

#include <QObject>
#include <QVariantAnimation>

class QAbstractButton;

namespace kestrum {

// Eases a button's pressed state in and out (0 at rest, 1 held down) and
// repaints the button on every step, so a press wash or shrink never jumps.
class PressAnimation : public QObject {
    Q_OBJECT
public:
    PressAnimation(QAbstractButton* button, int durationMs);

    qreal amount() const { return m_amount; }

private:
    void animateTo(qreal end);

    QAbstractButton* m_button;
    QVariantAnimation m_animation;
    qreal m_amount = 0;
};

} // namespace kestrum
