#pragma once

#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

namespace kestrum {

// The icon of a prompt's source application, cached for the life of the
// process under the lower-cased source name (a name resolved without an
// application keeps the fallback symbol). The identifier is used only when
// it is a plain desktop-file id: its desktop entry's icon (through the
// installed lookup), else the icon-theme icon of that name.
class SourceIconResolver {
public:
    // The Icon value of the desktop entry with this id, if there is one.
    using EntryIconLookup = std::function<std::optional<QString>(const QString& desktopId)>;
    // Installed by the wiring root; empty: theme names only.
    static void setEntryIconLookup(EntryIconLookup lookup);

    static QPixmap resolve(const QString& sourceName, const std::optional<QString>& identifier, int side = 16);
    // The icon when it needs no lookup (cached, or no usable identifier);
    // nothing when resolve() would read desktop entries and the icon theme.
    static std::optional<QPixmap> resolveWithoutLookup(const QString& sourceName,
                                                       const std::optional<QString>& identifier, int side = 16);
    // The symbol shown for a source without an application icon.
    static QPixmap fallback(int side = 16);
    // Reads the icon theme's folders once, which the first theme look-up
    // would otherwise do (tens of ms, on the main thread): called at launch,
    // so the library's first showing does not pay it.
    static void prepareTheme();
    static bool isPlainIdentifier(const QString& identifier);
};

} // namespace kestrum
