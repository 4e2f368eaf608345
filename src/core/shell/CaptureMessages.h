#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyChangeResult.h"
#include "core/settings/AppLanguage.h"
#include "core/shell/CapturePipeline.h"
#include "core/shell/ToastMessage.h"

#include <QList>
#include <optional>
#include <utility>

// What the shell says about captures and hot-key changes: which text key an
// outcome shows, the symbol and tint of each message, and the texts of the
// hot-key change toasts.
namespace kestrum::CaptureMessages {

// "promptSaved", "screenshotSaved", "captureDuplicate" or "captureFailed".
QString outcomeMessageKey(const CaptureOutcome& outcome);

// The toast of one message key in `language`: warnings are orange with an
// exclamation mark, "captureCancelled" is grey with a cross, anything else is
// a green check mark.
ToastMessage messageToast(const QString& key, AppLanguage language);

// The display title of a hot-key action.
QString hotkeyActionTitle(HotkeyAction action, AppLanguage language);

// The toast for the result of a hot-key change; nothing for `cancelled`.
// The combination is shown the Linux way ("Ctrl+Alt+P").
std::optional<ToastMessage> hotkeyChangeToast(HotkeyAction action, const HotkeyChangeResult& result,
                                              AppLanguage language);

// The warning that another application holds an action's combination, so the
// action has no global hot key for now.
ToastMessage hotkeyUnavailableToast(HotkeyAction action, const HotkeySpec& spec, AppLanguage language);
// One message for several refused combinations, each with its action's
// title ("Alt+Space (Open Kestrum), Alt+Esc (…)"); one alone gives the
// message above. `refused` must not be empty.
ToastMessage hotkeysUnavailableToast(const QList<std::pair<HotkeyAction, HotkeySpec>>& refused, AppLanguage language);

} // namespace kestrum::CaptureMessages
