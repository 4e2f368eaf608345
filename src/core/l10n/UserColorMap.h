#pragma once

#include "StringMapDefaults.h"
#include "core/settings/UserDefaults.h"

namespace kestrum {

// The body shared by the category and the tag colour maps: lower-cased name
// to colour text under one user default. Nothing is cached; every call reads
// the defaults again.
class UserColorMap {
public:
    UserColorMap() = delete;

    static StringMap storage(const UserDefaults& defaults, const QString& key);
    static void save(UserDefaults& defaults, const QString& key, const StringMap& map);

    // A non-empty hex is stored normalised (even when it is no colour, so an
    // all-blank text is stored as ""); an empty hex removes the name. Then the
    // map is saved and the colour counter bumped.
    static void setColor(UserDefaults& defaults, const QString& key, const QString& hex, const QString& name);
};

// One named colour map: `Map` gives its defaults key. The overloads without
// defaults use UserDefaults::shared().
template <typename Map>
class UserColorMapOf {
public:
    static StringMap storage(const UserDefaults& defaults)
    {
        return UserColorMap::storage(defaults, Map::defaultsKey());
    }
    static StringMap storage() { return storage(UserDefaults::shared()); }

    // Replaces the whole map.
    static void save(const StringMap& map, UserDefaults& defaults)
    {
        UserColorMap::save(defaults, Map::defaultsKey(), map);
    }
    static void save(const StringMap& map) { save(map, UserDefaults::shared()); }

    // Sets (or, with an empty hex, clears) one name's colour, saves and bumps
    // ColorVersion.
    static void setColor(const QString& hex, const QString& name, UserDefaults& defaults)
    {
        UserColorMap::setColor(defaults, Map::defaultsKey(), hex, name);
    }
    static void setColor(const QString& hex, const QString& name) { setColor(hex, name, UserDefaults::shared()); }
};

} // namespace kestrum
