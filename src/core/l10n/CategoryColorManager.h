#pragma once

#include "StringMapDefaults.h"

namespace kestrum {

class UserDefaults;

// The user's category colours: lower-cased category name -> colour text (RRGGBB),
// under "kestrum_category_colors". Look a name up under its lower-cased form; a
// missing or empty entry means the category has no colour of its own.
// The overloads without defaults use UserDefaults::shared().
class CategoryColorManager {
public:
    CategoryColorManager() = delete;

    static QString defaultsKey();

    static StringMap storage(const UserDefaults& defaults);
    static StringMap storage();

    // Replaces the whole map.
    static void save(const StringMap& map, UserDefaults& defaults);
    static void save(const StringMap& map);

    // Sets (or, with an empty hex, clears) one category's colour, saves and
    // bumps ColorVersion.
    static void setColor(const QString& hex, const QString& name, UserDefaults& defaults);
    static void setColor(const QString& hex, const QString& name);
};

} // namespace kestrum
