#pragma once

#include "ui/tags/ColorPickerPopover.h"

namespace kestrum {

// The colour popover of a sidebar category or tag row: eighteen swatches,
// the hue strip, the saturation-brightness field and Reset. Every choice,
// also every step of a drag, is reported at once. The category form marks a
// swatch ignoring letter case and stays open on Reset; the tag form marks
// only an exact match, shows Reset only while there is a colour (also one
// just picked), and closes on Reset.
class SidebarColorPopover : public ColorPickerPopover {
    Q_OBJECT
public:
    enum class Kind { category, tag };
    struct Texts {
        QString title;
        QString reset;
    };

    SidebarColorPopover(Kind kind, const QString& currentHex, const Texts& texts, QWidget* parent = nullptr);

    void popup(QWidget* anchor);

signals:
    void colorChanged(const QString& hex);
    void colorReset();

private:
    void showResetForColour();

    Kind m_kind;
    QFrame* m_resetSeparator = nullptr;
};

} // namespace kestrum
