/*
 * Builds the swatch list of the colour pickers once, on first use.
 */
#include "ColorPickerPresets.h"

#include "TagPalette.h"

namespace kestrum {

const QStringList& ColorPickerPresets::hexes()
{
    static const QStringList presets = [] {
        // Extra colours go onto a local list, after the tag presets, leaving TagPalette's own
        // unchanged.
        QStringList list = TagPalette::presetHexes();
        list << QStringLiteral("B8860B") << QStringLiteral("DC143C") << QStringLiteral("1E90FF")
             << QStringLiteral("2E8B57") << QStringLiteral("8B5CF6") << QStringLiteral("CC5500");
        return list;
    }();
    return presets;
}

} // namespace kestrum
