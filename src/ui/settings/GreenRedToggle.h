#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace kestrum {

// The on/off switch of the settings: a green (on) or red (off) track with a
// white knob. A click only asks for the other state (`switchRequested`); the
// switch shows a state only when its owner sets it, so a refused change
// leaves it where it was.
class GreenRedToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit GreenRedToggle(QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    // Moves the knob (animated while visible).
    void setOn(bool on);
    // 0 = knob at the left (off), 1 = at the right (on).
    qreal knobPosition() const { return m_position; }

    QSize sizeHint() const override { return {40, 22}; }

signals:
    void switchRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
    qreal m_position = 0;
    QVariantAnimation m_animation;
};

} // namespace kestrum
