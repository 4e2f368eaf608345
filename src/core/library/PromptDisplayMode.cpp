/*
 * Maps the card density to the text it is stored as and back, so a mode written by one function is
 * read unchanged by the other.
 */
#include "PromptDisplayMode.h"

namespace kestrum {

QString rawValue(PromptDisplayMode mode)
{
    return mode == PromptDisplayMode::compact ? QStringLiteral("compact") : QStringLiteral("comfortable");
}

PromptDisplayMode promptDisplayModeFromRaw(const QString& raw)
{
    return raw == QLatin1String("compact") ? PromptDisplayMode::compact : PromptDisplayMode::comfortable;
}

QString promptDisplayModeDefaultsKey()
{
    return QStringLiteral("promptDisplayMode");
}

} // namespace kestrum
