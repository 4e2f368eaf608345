#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kestrum {

// A borderless button that is just a symbol (the clear-search button).
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, qreal fontSize, const QColor& color, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_side;
    QColor m_color;
};

} // namespace kestrum
