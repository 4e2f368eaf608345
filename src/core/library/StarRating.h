#pragma once

#include <QColor>

namespace kestrum {

// The five stars of a card's rating. Star n (1 to 5) is filled when the
// rating is at least n; tapping the rating's own star clears it, any other
// star sets the rating to that star's number.
namespace StarRating {

inline constexpr int starCount = 5;

bool isFilled(int star, qint64 rating);
// The rating a tap on `star` asks for: 0 when star equals the rating, else star.
int ratingAfterTap(int star, qint64 rating);

// Colour of a filled star: orange for the first, then deepening yellows.
// `orange` is the platform's orange, used for star 1.
QColor premiumStarColor(int star, const QColor& orange);
// The platform orange of the light appearance.
QColor systemOrange();

} // namespace StarRating

} // namespace kestrum
