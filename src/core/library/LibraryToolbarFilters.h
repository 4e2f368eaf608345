#pragma once

#include "core/settings/AppLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

class LibraryToolbarState;

// What the toolbar derives from its state: which filter menus it shows, how
// they are labelled, whether anything is filtered, and how to clear it all.
class LibraryToolbarFilters {
public:
    // The six filter menus, in the toolbar's order.
    enum class Menu {
        generalCategory,
        generalSource,
        categorySectionSource,
        sourceSectionCategory,
        screenshotCategory,
        screenshotSource,
    };

    struct MenuSpec {
        Menu menu;
        QString symbol;      // symbol at the left of the button
        int width;           // fixed width of the control
        QString allTitleKey; // text key of the first entry, which chooses no filter
        bool showsCategories; // values are category keys, shown by their display names
    };

    static MenuSpec spec(Menu menu);
    // The menus that apply to the state, in order. The general pair follows
    // supportsFilters and the section menus follow toolbarSection, each
    // tested on its own.
    static QList<Menu> visibleMenus(const LibraryToolbarState& state);

    static QStringList values(const LibraryToolbarState& state, Menu menu);
    static std::optional<QString> selection(const LibraryToolbarState& state, Menu menu);
    // Writes through the state's setter, so an equal value stays silent.
    static void setSelection(LibraryToolbarState& state, Menu menu, const std::optional<QString>& value);

    // How a menu shows a stored value: category keys by their display name,
    // source names as they are.
    static QString displayValue(Menu menu, const QString& value, AppLanguage language);
    // The button's title and tooltip: the chosen value as its entry shows
    // it, or the all text when nothing is chosen (also when the chosen value
    // is not offered).
    static QString title(const LibraryToolbarState& state, Menu menu);

    // Whether the clear-all button shows: search text (even only spaces), any
    // of the six filters, or an order other than newest.
    static bool hasActiveFilters(const LibraryToolbarState& state);
    // Search, the six filters and the order back to their start values, in
    // that order; lists, flags, section and language stay.
    static void clearAll(LibraryToolbarState& state);
};

} // namespace kestrum
