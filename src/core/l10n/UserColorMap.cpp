/*
 * Changes one colour by reading the whole map, editing one entry and writing the map back.
 */
#include "UserColorMap.h"

#include "ColorVersion.h"
#include "TagPalette.h"

namespace kestrum {

StringMap UserColorMap::storage(const UserDefaults& defaults, const QString& key)
{
    return StringMapDefaults::read(defaults, key);
}

void UserColorMap::save(UserDefaults& defaults, const QString& key, const StringMap& map)
{
    StringMapDefaults::write(defaults, key, map);
}

void UserColorMap::setColor(UserDefaults& defaults, const QString& key, const QString& hex, const QString& name)
{
    StringMap map = storage(defaults, key);
    const QString entry = name.toLower();
    // The raw text decides: "#" is not empty, so it is stored as "" and the entry stays.
    if (!hex.isEmpty())
        map.insert(entry, TagPalette::normalized(hex));
    else
        map.remove(entry);
    save(defaults, key, map);
    ColorVersion::bump(defaults);
}

} // namespace kestrum
