#pragma once

#include "ShapedLine.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

namespace kestrum {

// One tag in a capsule: "#" in heavy weight, then the name as given (never
// translated), on one line and elided at the end when space is short.
// Active chips are filled with the tag's colour and draw white text; inactive
// ones are tinted at 10 % and draw the text in the colour.
// With an action the chip is a button (clicks, keyboard, accessible name);
// without one it is only a picture and passes clicks to what lies beneath.
class TagChip : public QAbstractButton {
    Q_OBJECT
public:
    TagChip(const QString& name, const QColor& color, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    bool isActive() const { return m_active; }
    void setActive(bool active);

    // The font is the widget's font (both texts use it).
    qreal hPadding() const { return m_hPadding; }
    qreal vPadding() const { return m_vPadding; }
    void setPadding(qreal horizontal, qreal vertical);

    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    // Spoken name of the button; the tag name when not set.
    void setAccessibilityName(const std::optional<QString>& name);

    // The name as drawn at the current width (elided when it does not fit).
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont hashFont() const;
    // The "#" and the space after it, before the name.
    qreal prefixWidth() const;
    qreal nameWidthAvailable() const;
    void updateInteraction();

    QString m_name;
    QColor m_color;
    bool m_active = false;
    qreal m_hPadding = 8.0;
    qreal m_vPadding = 4.0;
    std::function<void()> m_action;
    std::optional<QString> m_accessibilityName;
    // The name as last elided and the width it was elided for (-1 after the
    // name or the font changed): a chip paints it with every repaint of its card.
    mutable QString m_shown;
    mutable qreal m_shownWidth = -1;
    ShapedLine m_hashLine;
    ShapedLine m_nameLine;
};

} // namespace kestrum
