/*
 * Gives each hot key action its raw id, its name, its settings key and its default combination.
 * The functions are independent lookups over the same enum, except that the settings key is built
 * from the case name. A new action therefore has to be added to the list, the range check and both
 * switches.
 */
#include "HotkeyAction.h"

namespace kestrum {

const QList<HotkeyAction>& allHotkeyActions()
{
    static const QList<HotkeyAction> all{
        HotkeyAction::copyPrompt,    HotkeyAction::screenCapture, HotkeyAction::hudToggle,
        HotkeyAction::copyTextPhoto, HotkeyAction::hudDismiss,    HotkeyAction::openSettings,
    };
    return all;
}

quint32 rawValue(HotkeyAction action)
{
    return static_cast<quint32>(action);
}

std::optional<HotkeyAction> hotkeyActionFromRaw(quint32 raw)
{
    // Checked before the cast, since the limits are literals and do not follow the enum.
    if (raw < 1 || raw > 6)
        return std::nullopt;
    return static_cast<HotkeyAction>(raw);
}

QString caseName(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::copyPrompt: return QStringLiteral("copyPrompt");
    case HotkeyAction::screenCapture: return QStringLiteral("screenCapture");
    case HotkeyAction::hudToggle: return QStringLiteral("hudToggle");
    case HotkeyAction::copyTextPhoto: return QStringLiteral("copyTextPhoto");
    case HotkeyAction::hudDismiss: return QStringLiteral("hudDismiss");
    case HotkeyAction::openSettings: return QStringLiteral("openSettings");
    }
    // Reached only by a value outside the enum; leaving out a default lets compilers warn about a
    // missing case.
    return {};
}

QString userDefaultsKey(HotkeyAction action)
{
    // Renaming a case in caseName() changes this key too.
    return QStringLiteral("hotkey.") + caseName(action);
}

HotkeySpec defaultSpec(HotkeyAction action)
{
    using namespace hotkeymodifierbits;
    switch (action) {
    // Key code, modifier bits, symbol. Code 1 (S) serves three actions, which differ only in their
    // modifiers, so those must stay distinct.
    case HotkeyAction::copyPrompt: return {8, option, QStringLiteral("C")};
    case HotkeyAction::screenCapture: return {1, option | shift, QStringLiteral("S")};
    case HotkeyAction::hudToggle: return {49, option, QStringLiteral("Space")};
    case HotkeyAction::copyTextPhoto: return {1, option, QStringLiteral("S")};
    case HotkeyAction::hudDismiss: return {53, option, QStringLiteral("\u238B")};
    case HotkeyAction::openSettings: return {1, command | shift, QStringLiteral("S")};
    }
    return {};
}

} // namespace kestrum
