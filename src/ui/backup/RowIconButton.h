#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kestrum {

// A small symbol-only button of a backup row; its label is the tooltip.
class RowIconButton : public QAbstractButton {
    Q_OBJECT
public:
    RowIconButton(const QString& symbol, const QColor& tint, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    QColor m_tint;
    bool m_hovering = false;
};

} // namespace kestrum
