#pragma once

#include "ColorPickerPopover.h"
#include "core/settings/AppLanguage.h"

namespace kestrum {

// The colour popover of a tag badge: the tag's name, eighteen swatches, the
// hue strip, the saturation-brightness field and, while the tag has a colour,
// Reset. Each choice is reported once through `applied` (six upper-case
// hexadecimal digits, or "" for Reset); the badge closes the popover then.
class TagBadgeColorPicker : public ColorPickerPopover {
    Q_OBJECT
public:
    TagBadgeColorPicker(const QString& tagName, const QString& currentHex, AppLanguage language,
                        QWidget* parent = nullptr);

    void popup(const QPoint& globalPos);

signals:
    void applied(const QString& hex);
};

} // namespace kestrum
