/*
 * Names the settings entry for category colours; renaming it orphans saved ones.
 */
#include "CategoryColorManager.h"

namespace kestrum {

QString CategoryColorManager::defaultsKey()
{
    return QStringLiteral("kestrum_category_colors");
}

} // namespace kestrum
