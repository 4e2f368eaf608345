#pragma once

#include "core/settings/AppLanguage.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

namespace kestrum {

// Five star buttons. Stars up to the rating are filled in their colour, the
// rest are faint outlines; tapping the rating's own star clears it, any other
// star sets it. Without a handler the stars do nothing.
class StarRatingView : public QWidget {
    Q_OBJECT
public:
    // compact: small text cards; premium: comfortable header; screenshot:
    // comfortable screenshot card.
    enum class Variant { compact, premium, screenshot };

    StarRatingView(Variant variant, AppLanguage language, QWidget* parent = nullptr);

    void setRating(qint64 rating);
    qint64 rating() const { return m_rating; }
    void setOnRatingChanged(std::function<void(int)> handler) { m_onRatingChanged = std::move(handler); }

    // Star n (1 to 5).
    QAbstractButton* star(int n) const;

private:
    void tapped(int n);
    void updateAccessibility();

    QList<QAbstractButton*> m_stars;
    qint64 m_rating = 0;
    AppLanguage m_language;
    std::function<void(int)> m_onRatingChanged;
};

} // namespace kestrum
