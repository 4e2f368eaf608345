/*
 * Builds the row of key caps for a hot-key field, mixing the stored combination with what is held
 * during a recording. Modifiers and key are replaced independently of each other.
 */
#include "HotkeyChips.h"

namespace kestrum {

QList<HotkeyChip> hotkeyChips(const HotkeySpec& stored, bool recording, quint64 liveModifiers,
    const std::optional<QString>& liveKey)
{
    const QStringList held = modifierSymbols(liveModifiers);
    // With Ctrl+S stored and only Shift held, the field shows Shift + S, with Shift lit and S
    // unlit.
    const QStringList modifiers =
        recording && (liveModifiers & hotkeymodifierbits::all) != 0 ? held : modifierSymbols(stored.modifiers);
    const QString key = recording && liveKey ? *liveKey : stored.keySymbol;

    auto lit = [&](const QString& symbol, bool isKey) {
        if (!recording)
            return false;
        if (isKey)
            return liveKey && *liveKey == symbol;
        return held.contains(symbol);
    };
    QList<HotkeyChip> chips;
    for (const QString& modifier : modifiers) {
        chips.append(HotkeyChip{modifier, false, lit(modifier, false)});
        chips.append(HotkeyChip{QStringLiteral("+"), true, false});
    }
    // Lighting compares the raw symbol; only the visible text goes through keyDisplayName.
    chips.append(HotkeyChip{keyDisplayName(key), false, lit(key, true)});
    return chips;
}

} // namespace kestrum
