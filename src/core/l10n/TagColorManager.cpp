/*
 * Supplies the defaults key that the inherited colour-map calls use.
 */
#include "TagColorManager.h"

namespace kestrum {

QString TagColorManager::defaultsKey()
{
    return QStringLiteral("kestrum_tag_colors");
}

} // namespace kestrum
