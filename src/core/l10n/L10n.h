#pragma once

#include "core/settings/AppLanguage.h"

#include <QString>
#include <functional>

// Every visible text of the application, looked up by key in one of the six
// interface languages. The texts are compiled-in data: one JSON file per
// language under l10n/data/text/ and one per language of category display
// names under l10n/data/categories/, built into the library as Qt resources
// and read once, on first use. All lookups are synchronous, side-effect free
// after that first load, and safe to call from any thread.
namespace kestrum::L10n {

// The text of `key` in `language`; else its English text; else `key` itself.
// A text that is present but empty is returned empty. Four keys carry only
// Russian and English texts, so the other languages get English for them.
QString text(const QString& key, AppLanguage language);

// text() with every "{n}" replaced by `n` in decimal (no grouping, "-" for
// negatives).
QString formatted(const QString& key, qint64 n, AppLanguage language);

// The display strings of the three capture hot keys, as the user sees them.
struct HotkeyDisplayStrings {
    QString copyPrompt;    // capture the selected text: "{c}"
    QString copyTextPhoto; // text with a screenshot: "{s}"
    QString screenCapture; // screenshot only: "{ss}"
};

// The app shell owns the hot keys; it installs a provider that returns their
// current display strings ("Alt+Shift+S", the Linux way) so the hints follow
// the user's changes. The provider is called at every hotkeys() call, from
// whatever thread makes it, and must be safe for that. Until one is installed
// (or after an empty function is installed) the default combinations are used.
using HotkeyDisplayProvider = std::function<HotkeyDisplayStrings()>;
void setHotkeyDisplayProvider(HotkeyDisplayProvider provider);

// "Alt+C", "Alt+S", "Alt+Shift+S".
HotkeyDisplayStrings defaultHotkeyDisplayStrings();
// What the installed provider gives now, or the defaults.
HotkeyDisplayStrings currentHotkeyDisplayStrings();

// text() with "{c}", "{s}" and "{ss}" replaced by the current display strings
// of the copy-prompt, copy-text-with-photo and screen-capture hot keys. One
// pass: "{s}" never matches inside "{ss}", and an inserted string is never
// scanned again.
QString hotkeys(const QString& key, AppLanguage language);

// The display name of a category key ("code", "image_video", "general",
// "video", ...) in the current interface language (the "appLanguage" user
// default, English when it is not one of the six codes). A name the table
// lacks is returned unchanged.
QString category(const QString& name);
// The same in a given language.
QString category(const QString& name, AppLanguage language);

// Resource paths of the data files, for tools and tests that read them raw.
// Calling either makes sure the resources are registered.
QString textTablePath(AppLanguage language);
QString categoryTablePath(AppLanguage language);

} // namespace kestrum::L10n
