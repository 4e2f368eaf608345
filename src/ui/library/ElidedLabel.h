#pragma once

#include <QColor>
#include <QWidget>

namespace kestrum {

// One line of plain text, cut with "…" at the tail when the room is short.
// Nothing in the text is read as markup or as a mnemonic. A colour that is not
// set draws in the palette's text colour.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    // Draws in the palette's text colour at this opacity (when no colour is set).
    void setTextOpacity(qreal opacity);
    // The text as drawn at the current width.
    QString shownText() const;
    // Whether a press anywhere on the label is passed to the widget under it.
    void setClickThrough(bool through);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    qreal m_opacity = 1.0;
};

} // namespace kestrum
