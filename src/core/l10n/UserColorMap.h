#pragma once

#include "StringMapDefaults.h"

namespace kestrum {

class UserDefaults;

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

} // namespace kestrum
