#include "TagPalette.h"

namespace kestrum {

const QStringList& TagPalette::presetHexes()
{
    static const QStringList presets{
        QStringLiteral("007AFF"), QStringLiteral("FF3B30"), QStringLiteral("FF9500"),
        QStringLiteral("FFCC00"), QStringLiteral("34C759"), QStringLiteral("00C7BE"),
        QStringLiteral("AF52DE"), QStringLiteral("FF2D55"), QStringLiteral("5856D6"),
        QStringLiteral("5AC8FA"), QStringLiteral("A2845E"), QStringLiteral("8E8E93"),
    };
    return presets;
}

QString TagPalette::normalized(const QString& hex)
{
    // QString::trimmed strips the Unicode separators and the ASCII/NEL
    // line breaks: the same set as "white space and newlines".
    QString s = hex.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    return s;
}

} // namespace kestrum
