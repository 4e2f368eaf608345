#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace kestrum::UiText {

// Sizes are pixels; texts are shown as plain text.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
// A label in the palette's text colour at `opacity` (1 primary, 0.55
// secondary), or in `color` when that is valid.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight = QFont::Normal, qreal opacity = 1.0,
    QWidget* parent = nullptr, const QColor& color = QColor());
// A one-pixel separator line, horizontal or vertical, in the text colour at
// `opacity`.
QWidget* divider(Qt::Orientation orientation = Qt::Horizontal, qreal opacity = 0.15, QWidget* parent = nullptr);

} // namespace kestrum::UiText
