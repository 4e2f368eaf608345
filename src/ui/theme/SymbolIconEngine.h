#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

namespace kestrum {

// Draws one symbol on demand, so the icon is sharp at any size and pixel ratio.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(const QString& symbol, const QColor& color);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QColor colorFor(QIcon::Mode mode) const;

    QString m_symbol;
    QColor m_color;
};

} // namespace kestrum
