#include "TagColorManager.h"

#include "UserColorMap.h"
#include "core/settings/UserDefaults.h"

namespace kestrum {

QString TagColorManager::defaultsKey()
{
    return QStringLiteral("kestrum_tag_colors");
}

StringMap TagColorManager::storage(const UserDefaults& defaults)
{
    return UserColorMap::storage(defaults, defaultsKey());
}

StringMap TagColorManager::storage()
{
    return storage(UserDefaults::shared());
}

void TagColorManager::save(const StringMap& map, UserDefaults& defaults)
{
    UserColorMap::save(defaults, defaultsKey(), map);
}

void TagColorManager::save(const StringMap& map)
{
    save(map, UserDefaults::shared());
}

void TagColorManager::setColor(const QString& hex, const QString& name, UserDefaults& defaults)
{
    UserColorMap::setColor(defaults, defaultsKey(), hex, name);
}

void TagColorManager::setColor(const QString& hex, const QString& name)
{
    setColor(hex, name, UserDefaults::shared());
}

} // namespace kestrum
