#pragma once

#include <QAbstractButton>

namespace kestrum {

// The title bar's button that shows or hides the library's sidebar: a
// 24 × 24 square, its whole area clickable, with a rounded fill while the
// pointer is over it.
class SidebarToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 24;

    explicit SidebarToggleButton(QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace kestrum
