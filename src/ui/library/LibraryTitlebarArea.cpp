/*
 * Places the leading slots side by side with the bottom strip beneath, then fixes its own height
 * to fit both. Setting a preferred size mostly just records it, and layoutNow() or a resize
 * applies it. A width change made between beginAnimation() and endAnimation() instead moves the
 * slots at each animation step, and goes on running after endAnimation().
 */
#include "LibraryTitlebarArea.h"

#include <cmath>

namespace kestrum {

LibraryTitlebarArea::LibraryTitlebarArea(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int LibraryTitlebarArea::addLeading(QWidget* view, const QSizeF& preferred)
{
    view->setParent(this);
    auto* animation = new QVariantAnimation(this);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    const int index = int(m_leading.size());
    // Captures the index, not a reference, since appending may move the slots in memory. Slots are
    // never removed, so the index stays valid.
    connect(animation, &QVariantAnimation::valueChanged, this, [this, index](const QVariant& value) {
        m_leading[index].shownWidth = value.toReal();
        layoutNow();
    });
    m_leading.append(Slot{view, preferred, preferred.width(), animation});
    view->show();
    updateGeometry();
    layoutNow();
    return index;
}

QSizeF LibraryTitlebarArea::leadingPreferredSize(int index) const
{
    return m_leading.value(index).preferred;
}

QWidget* LibraryTitlebarArea::leadingView(int index) const
{
    return index >= 0 && index < m_leading.size() ? m_leading[index].view : nullptr;
}

void LibraryTitlebarArea::setLeadingPreferredSize(int index, const QSizeF& size)
{
    if (index < 0 || index >= m_leading.size())
        return;
    Slot& slot = m_leading[index];
    const qreal from = slot.shownWidth;
    slot.preferred = size;
    // Stopped first, or a running animation would overwrite the new width at its next step. The
    // new one starts from the width reached so far.
    slot.animation->stop();
    // Changes of half a pixel or less are applied directly: 200 to 200.3 does not animate.
    if (m_animationMs > 0 && std::abs(from - size.width()) > 0.5) {
        slot.animation->setDuration(m_animationMs);
        slot.animation->setStartValue(from);
        slot.animation->setEndValue(size.width());
        slot.animation->start();
    } else {
        slot.shownWidth = size.width();
    }
    updateGeometry();
}

void LibraryTitlebarArea::setBottom(QWidget* view, const QSizeF& preferred)
{
    view->setParent(this);
    m_bottom = view;
    m_bottomPreferred = preferred;
    view->show();
    updateGeometry();
    layoutNow();
}

void LibraryTitlebarArea::setBottomPreferredSize(const QSizeF& size)
{
    m_bottomPreferred = size;
    updateGeometry();
}

void LibraryTitlebarArea::beginAnimation(int durationMs)
{
    m_animationMs = durationMs;
}

void LibraryTitlebarArea::endAnimation()
{
    m_animationMs = 0;
}

int LibraryTitlebarArea::zoneHeight() const
{
    qreal h = minimumZoneHeight;
    for (const Slot& slot : m_leading)
        h = qMax(h, slot.preferred.height());
    return int(std::ceil(h));
}

void LibraryTitlebarArea::layoutNow()
{
    const int zone = zoneHeight();
    qreal x = 0;
    for (const Slot& slot : std::as_const(m_leading)) {
        const int h = int(std::lround(slot.preferred.height()));
        // The running x stays unrounded so that errors do not add up: slots 10.4 wide start at 0,
        // 10 and 21. Each is centred in the zone, so a height of 28 in 40 gives y = 6.
        slot.view->setGeometry(int(std::lround(x)), (zone - h) / 2, int(std::lround(slot.shownWidth)), h);
        x += slot.shownWidth;
    }
    if (m_bottom) {
        m_bottom->setGeometry(0, zone, int(std::lround(m_bottomPreferred.width())),
                              int(std::lround(m_bottomPreferred.height())));
    }
    const int wanted = zone + (m_bottom ? int(std::lround(m_bottomPreferred.height())) : 0);
    // Setting the height triggers resizeEvent(), which calls back here; the comparison ends that
    // loop.
    if (height() != wanted)
        setFixedHeight(wanted);
}

QSize LibraryTitlebarArea::sizeHint() const
{
    return QSize(int(std::ceil(m_bottomPreferred.width())),
                 zoneHeight() + int(std::lround(m_bottomPreferred.height())));
}

QSize LibraryTitlebarArea::minimumSizeHint() const
{
    // Width 0 lets the window become narrower than the strip prefers.
    return QSize(0, sizeHint().height());
}

void LibraryTitlebarArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutNow();
}

} // namespace kestrum
