#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace kestrum {

// Colours and fonts the backups window shares between its parts.
class BackupStyle {
public:
    BackupStyle() = delete;

    static QColor accent(qreal opacity = 1.0);
    static QColor primary(const QPalette& palette, qreal opacity = 1.0);
    // The platform's secondary label colour: the text colour, faded.
    static QColor secondary(const QPalette& palette, qreal opacity = 1.0);
    static QColor red();
    // A font of `pixelSize` at `weight`, from the widget's family.
    static QFont font(int pixelSize, QFont::Weight weight);
};

} // namespace kestrum
