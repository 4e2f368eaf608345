#include "CategoryColorManager.h"

#include "UserColorMap.h"
#include "core/settings/UserDefaults.h"

namespace kestrum {

QString CategoryColorManager::defaultsKey()
{
    return QStringLiteral("kestrum_category_colors");
}

StringMap CategoryColorManager::storage(const UserDefaults& defaults)
{
    return UserColorMap::storage(defaults, defaultsKey());
}

StringMap CategoryColorManager::storage()
{
    return storage(UserDefaults::shared());
}

void CategoryColorManager::save(const StringMap& map, UserDefaults& defaults)
{
    UserColorMap::save(defaults, defaultsKey(), map);
}

void CategoryColorManager::save(const StringMap& map)
{
    save(map, UserDefaults::shared());
}

void CategoryColorManager::setColor(const QString& hex, const QString& name, UserDefaults& defaults)
{
    UserColorMap::setColor(defaults, defaultsKey(), hex, name);
}

void CategoryColorManager::setColor(const QString& hex, const QString& name)
{
    setColor(hex, name, UserDefaults::shared());
}

} // namespace kestrum
