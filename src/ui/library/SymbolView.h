#pragma once

#include <QColor>
#include <QWidget>

namespace kestrum {

// One symbol at a fixed size in a colour, for rows of icons and text.
// The symbol is drawn on a square as large as a glyph of the given font size
// (see symbolSide); the widget does not take clicks.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, qreal fontSize, const QColor& color, QWidget* parent = nullptr);

    // The square a symbol of the given font size is drawn on: a little
    // larger than the size, because the icon font leaves room around its glyphs.
    static int symbolSide(qreal fontSize);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_side;
    QColor m_color;
};

} // namespace kestrum
