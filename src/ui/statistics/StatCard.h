#pragma once

#include <QWidget>

namespace kestrum {

// One headline figure: symbol and title above the value, on a tinted card.
class StatCard : public QWidget {
    Q_OBJECT
public:
    StatCard(const QString& title, qint64 value, const QString& symbol, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    qint64 value() const { return m_value; }
    // The value as shown.
    QString valueText() const;

    // Wide enough for the whole title in the card's font.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    qint64 m_value;
    QString m_symbol;
};

} // namespace kestrum
