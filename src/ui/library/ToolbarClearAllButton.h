#pragma once

#include <QAbstractButton>

namespace kestrum {

// "Clear all" with its symbol, on a floating-control surface.
class ToolbarClearAllButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToolbarClearAllButton(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
};

} // namespace kestrum
