/*
 * Builds a row of star buttons and keeps their filled state in step with m_rating. A click goes to
 * tapped(), which works out the new rating and hands it to the handler without storing it. The
 * stars change only when setRating() is called with the new value, so the host owns the rating and
 * a tap it ignores leaves the row as it was.
 */
#include "StarRatingView.h"

#include "PlainText.h"
#include "SymbolView.h"
#include "core/l10n/L10n.h"
#include "core/library/PromptCardText.h"
#include "core/library/StarRating.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kestrum {

namespace {

struct VariantMetrics {
    int spacing;
    qreal fontSize;
    QSize frame;
};

VariantMetrics metrics(StarRatingView::Variant variant)
{
    switch (variant) {
    case StarRatingView::Variant::compact:
        return {3, qreal(textStyleMetrics(TextStyle::caption).pixelSize), QSize(16, 20)};
    case StarRatingView::Variant::premium: return {4, 14, QSize(18, 22)};
    case StarRatingView::Variant::screenshot: return {4, 15, QSize(18, 22)};
    }
    // Reached only for a value outside the enum; it gives the same numbers as premium.
    return {4, 14, QSize(18, 22)};
}

class StarButton : public QAbstractButton {
public:
    StarButton(int n, qreal fontSize, QSize frame, QWidget* parent)
        : QAbstractButton(parent), m_n(n), m_side(SymbolView::symbolSide(fontSize))
    {
        setFixedSize(frame);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    void setFilled(bool filled)
    {
        if (filled == m_filled)
            return;
        m_filled = filled;
        update();
    }
    bool isFilled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor color;
        if (m_filled) {
            color = StarRating::premiumStarColor(m_n, StarRating::systemOrange());
        } else {
            color = palette().color(QPalette::WindowText);
            // The product is about 0.14, so an empty star is a faint tint of the palette's text
            // colour.
            color.setAlphaF(0.6f * 0.24f);
        }
        // Centres the symbol in the larger click area: for premium, size 14 gives a side of 16,
        // which lies at (1, 3) in the 18 by 22 frame.
        const QRectF box((width() - m_side) / 2.0, (height() - m_side) / 2.0, m_side, m_side);
        SymbolIcon::paint(painter, box, m_filled ? QStringLiteral("star.fill") : QStringLiteral("star"), color);
    }

private:
    int m_n;
    int m_side;
    bool m_filled = false;
};

} // namespace

StarRatingView::StarRatingView(Variant variant, AppLanguage language, QWidget* parent)
    : QWidget(parent), m_language(language)
{
    const VariantMetrics m = metrics(variant);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m.spacing);
    for (int n = 1; n <= StarRating::starCount; ++n) {
        auto* star = new StarButton(n, m.fontSize, m.frame, this);
        const QString tip = PromptCardText::starToolTip(n, language);
        star->setToolTip(PlainText::toolTip(tip));
        star->setAccessibleName(tip);
        connect(star, &QAbstractButton::clicked, this, [this, n] { tapped(n); });
        row->addWidget(star, 0, Qt::AlignVCenter);
        m_stars.append(star);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(L10n::text(QStringLiteral("rate"), language));
    // Needed here because setRating(0) on a new view returns early and would leave the description
    // unset.
    updateAccessibility();
}

void StarRatingView::setRating(qint64 rating)
{
    // Given again at every rebinding of its card.
    if (rating == m_rating)
        return;
    m_rating = rating;
    // Stars count from 1 and the list from 0. The cast relies on m_stars holding nothing but the
    // StarButtons made in the constructor.
    for (int n = 1; n <= m_stars.size(); ++n)
        static_cast<StarButton*>(m_stars[n - 1])->setFilled(StarRating::isFilled(n, rating));
    updateAccessibility();
}

QAbstractButton* StarRatingView::star(int n) const
{
    // A number outside the row gives null, so callers have to check.
    return n >= 1 && n <= m_stars.size() ? m_stars[n - 1] : nullptr;
}

void StarRatingView::tapped(int n)
{
    // m_rating is still the old rating here, which ratingAfterTap() needs beside the tapped star.
    if (m_onRatingChanged)
        m_onRatingChanged(StarRating::ratingAfterTap(n, m_rating));
}

void StarRatingView::updateAccessibility()
{
    setAccessibleDescription(PromptCardText::ratingAccessibilityValue(m_rating));
}

} // namespace kestrum
