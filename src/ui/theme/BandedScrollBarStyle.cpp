#include "BandedScrollBarStyle.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionComplex>

namespace kestrum {

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const
{
    const QTransform device = painter ? painter->deviceTransform() : QTransform();
    if (control != CC_ScrollBar || !option || !painter || option->rect.height() <= kBandRows
        || device.type() > QTransform::TxTranslate) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Each band is drawn whole into a picture of its own height (the style
    // sets clips of its own, so a clip on this painter would not hold it),
    // then laid on the painter: a blit of that height.
    const QRect whole = option->rect;
    QImage band(whole.width(), kBandRows, QImage::Format_ARGB32_Premultiplied);
    for (int top = whole.top(); top <= whole.bottom(); top += kBandRows) {
        const int rows = qMin(kBandRows, whole.bottom() - top + 1);
        band.fill(Qt::transparent);
        {
            QPainter p(&band);
            p.setRenderHints(painter->renderHints());
            p.setFont(painter->font());
            p.translate(-whole.left(), -top);
            QProxyStyle::drawComplexControl(control, option, &p, widget);
        }
        painter->drawImage(QPoint(whole.left(), top), band, QRect(0, 0, whole.width(), rows));
    }
}

} // namespace kestrum
