/*
 * Keeps a change counter in the user defaults; the overloads without an argument work on the
 * shared instance.
 */
#include "ColorVersion.h"

#include "core/settings/UserDefaults.h"

#include <limits>

namespace kestrum {

QString ColorVersion::defaultsKey()
{
    return QStringLiteral("kestrum_color_version");
}

qint64 ColorVersion::value(const UserDefaults& defaults)
{
    return defaults.integer(defaultsKey(), 0);
}

qint64 ColorVersion::value()
{
    return value(UserDefaults::shared());
}

void ColorVersion::bump(UserDefaults& defaults)
{
    const qint64 current = value(defaults);
    // The limit is tested before adding, because signed overflow is undefined; 41 gives 42.
    const qint64 next = current == std::numeric_limits<qint64>::max() ? 0 : current + 1;
    defaults.setValue(defaultsKey(), next);
}

void ColorVersion::bump()
{
    bump(UserDefaults::shared());
}

} // namespace kestrum
