#pragma once

#include <QAbstractButton>

namespace kestrum {

// A header button of the backups window: symbol and title on a rounded chip,
// accent-coloured or plain; hover counts only while enabled.
class ChipButton : public QAbstractButton {
    Q_OBJECT
public:
    ChipButton(const QString& symbol, bool accent, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isHovering() const { return m_hovering; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    bool m_accent;
    bool m_hovering = false;
};

} // namespace kestrum
