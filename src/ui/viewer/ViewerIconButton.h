#pragma once

#include <QAbstractButton>
#include <QColor>

namespace kestrum {

// A flat button of the viewer's floating controls: a symbol (or a short
// text) in a fixed frame, the accent colour with a faint accent background
// when `active`, the secondary colour otherwise, faded when disabled.
class ViewerIconButton : public QAbstractButton {
    Q_OBJECT
public:
    ViewerIconButton(const QString& symbol, const QSize& frame, int glyphSize, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Always drawn in this colour (Done), whatever the state.
    void setFixedColor(const QColor& color);
    // A text in place of the symbol (the Edit button, B/I/U toggles).
    void setLabel(const QString& text, const QFont& font);

    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    QSize m_frame;
    int m_glyphSize;
    bool m_active = false;
    bool m_hover = false;
    QColor m_fixedColor;
    QString m_label;
    QFont m_labelFont;
};

} // namespace kestrum
