#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kestrum {

// A small square symbol button of the sidebar: the bottom bar's 24-pixel
// buttons (hover fill only) and the section headers' 22-pixel search and add
// buttons (a resting fill that turns to the hover fill, pointing-hand cursor).
class SidebarIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        int side = 24;
        qreal symbolSize = 13;
        qreal radius = 6;
        QColor restingFill = Qt::transparent;
        bool pointingHand = false;
    };
    SidebarIconButton(const QString& symbol, const Look& look, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {m_look.side, m_look.side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    Look m_look;
    bool m_hovered = false;
};

} // namespace kestrum
