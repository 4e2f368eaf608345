#pragma once

#include "core/settings/AppLanguage.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;
class QPalette;

namespace kestrum {

// The drawing shared by the sidebar's rows: the row fill, the text colour
// and the count badge.
class SidebarStyle {
public:
    SidebarStyle() = delete;

    static QColor rowFill(bool selected, bool hovered);
    static QColor rowText(bool selected, bool hovered);

    // The count with the digit grouping of the interface language (never the
    // process locale). No count (the library is still being read) shows as an
    // ellipsis, never as 0.
    static QString countText(std::optional<qint64> count, AppLanguage language);
    // Width of the badge for that text.
    static int badgeWidth(const QString& text);
    static constexpr int badgeHeight = 17;
    // The badge right-aligned at `right`, centred on `centerY`; returns its rectangle.
    static QRectF paintBadge(QPainter& painter, const QString& text, qreal right, qreal centerY, bool selected,
                             const QPalette& palette);

    static constexpr int rowRadius = 16;
};

} // namespace kestrum
