#pragma once

#include <QFont>
#include <QString>

namespace kestrum::TextWidths {

// QFontMetricsF(font).horizontalAdvance(text), measured once per font and
// text: tag names repeat over thousands of cards, and each card's chips are
// measured again whenever the card changes width. Main thread only.
qreal advance(const QFont& font, const QString& text);

// QFontMetricsF(font).height(), once per font.
qreal height(const QFont& font);

} // namespace kestrum::TextWidths
