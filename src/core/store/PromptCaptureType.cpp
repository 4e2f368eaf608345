/*
 * Converts a capture type to its stored text and back; the reverse lookup compares against the
 * forward one, so both directions share one set of spellings.
 */
#include "PromptCaptureType.h"

namespace kestrum {

QString rawValue(PromptCaptureType type)
{
    switch (type) {
    case PromptCaptureType::text:
        return QStringLiteral("text");
    case PromptCaptureType::textWithScreenshot:
        return QStringLiteral("textWithScreenshot");
    case PromptCaptureType::screenshot:
        return QStringLiteral("screenshot");
    }
    // Reached only when the enum holds a number outside its named cases.
    return QStringLiteral("text");
}

std::optional<PromptCaptureType> promptCaptureTypeFromRaw(const QString& raw)
{
    for (PromptCaptureType type : allPromptCaptureTypes) {
        if (raw == rawValue(type))
            return type;
    }
    return std::nullopt;
}

} // namespace kestrum
