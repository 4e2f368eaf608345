/*
 * Works out a star's fill, its colour and the rating a tap asks for. No state is kept, so the
 * caller passes in the current rating.
 */
#include "StarRating.h"

namespace kestrum::StarRating {

bool isFilled(int star, qint64 rating)
{
    return rating >= star;
}

int ratingAfterTap(int star, qint64 rating)
{
    return rating == star ? 0 : star;
}

QColor premiumStarColor(int star, const QColor& orange)
{
    switch (star) {
    case 1: return orange;
    case 2: return QColor::fromRgbF(1.0f, 0.64f, 0.04f);
    case 3: return QColor::fromRgbF(1.0f, 0.70f, 0.02f);
    case 4: return QColor::fromRgbF(0.96f, 0.69f, 0.0f);
    // Star 5, and also any number outside 1 to 5.
    default: return QColor::fromRgbF(0.90f, 0.62f, 0.0f);
    }
}

QColor systemOrange()
{
    return QColor(255, 149, 0);
}

} // namespace kestrum::StarRating
