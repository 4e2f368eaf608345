#pragma once

#include "StringMapDefaults.h"

namespace kestrum {

class UserDefaults;

// The user's tag colours: lower-cased tag name -> colour text (RRGGBB),
// under "kestrum_tag_colors". Look a name up under its lower-cased form; a
// missing or empty entry means the tag has no colour of its own.
// The overloads without defaults use UserDefaults::shared().
class TagColorManager {
public:
    TagColorManager() = delete;

    static QString defaultsKey();

    static StringMap storage(const UserDefaults& defaults);
    static StringMap storage();

    // Replaces the whole map.
    static void save(const StringMap& map, UserDefaults& defaults);
    static void save(const StringMap& map);

    // Sets (or, with an empty hex, clears) one tag's colour, saves and
    // bumps ColorVersion.
    static void setColor(const QString& hex, const QString& name, UserDefaults& defaults);
    static void setColor(const QString& hex, const QString& name);
};

} // namespace kestrum
