/*
 * Creates the plain labels and divider lines used to build settings pages. Both take their colour
 * from the palette, but a label fixes it when it is created, while a divider reads it again on
 * each paint.
 */
#include "UiText.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace kestrum::UiText {

namespace {

class DividerLine : public QWidget {
public:
    DividerLine(Qt::Orientation orientation, qreal opacity, QWidget* parent)
        : QWidget(parent)
        , m_opacity(opacity)
    {
        if (orientation == Qt::Horizontal) {
            setFixedHeight(1);
            // The line stretches along its own direction and stays one pixel across it.
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            setFixedWidth(1);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(float(m_opacity));
        p.fillRect(rect(), c);
    }

private:
    qreal m_opacity;
};

} // namespace

QFont font(int pixelSize, QFont::Weight weight)
{
    // Starts from the application's default font, so the family is inherited.
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, qreal opacity, QWidget* parent,
    const QColor& color)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font(pixelSize, weight));
    QColor c = color.isValid() ? color : l->palette().color(QPalette::WindowText);
    // Opacity applies just to the palette colour; an explicit colour keeps its own alpha.
    if (!color.isValid())
        c.setAlphaF(float(opacity));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
    return l;
}

QWidget* divider(Qt::Orientation orientation, qreal opacity, QWidget* parent)
{
    return new DividerLine(orientation, opacity, parent);
}

} // namespace kestrum::UiText
