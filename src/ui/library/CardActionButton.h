#pragma once

#include <QAbstractButton>
#include <functional>

namespace kestrum {

// The plain buttons of the compact screenshot card and the add-prompt button
// of the comfortable one:
// - square: a symbol on a 30 x 36 light fill (open, favourite), tinted or
//   in the text colour;
// - primary: "text.badge.plus" in white on the accent, as wide as it gets;
// - outlined: symbol and title in the accent inside an accent outline.
class CardActionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { square, primary, outlined };

    CardActionButton(Kind kind, const QString& symbol, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // The symbol's colour for the square kind; an invalid colour: the text colour.
    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    // Shown after the symbol by the outlined kind only.
    void setTitle(const QString& title);
    // Tooltip and spoken name.
    void setHelpText(const QString& text);
    // Without an action a click does nothing.
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QString m_symbol;
    QString m_title;
    QColor m_tint;
    std::function<void()> m_action;
    qreal m_pressAmount = 0;
};

} // namespace kestrum
