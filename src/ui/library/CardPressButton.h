#pragma once

#include "CardPressStyle.h"

#include <QAbstractButton>

namespace kestrum {

class PressAnimation;

// Base of the card's own buttons: tracks the pointer and the pressed state
// (eased) and paints through CardPressStyle; subclasses paint the label.
class CardPressButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CardPressButton(QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }

protected:
    // The colour of the pressed wash, asked at every paint.
    virtual QColor pressColor() const = 0;
    // The button's outline, which the pressed wash fills.
    virtual QPainterPath shapePath() const;
    // Paints the button (painter already set up for the pressed look).
    virtual void paintLabel(QPainter& painter) = 0;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PressAnimation* m_press;
    bool m_hovering = false;
};

} // namespace kestrum
