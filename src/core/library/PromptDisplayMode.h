#pragma once

#include <QString>

namespace kestrum {

// Card density of the prompt lists, kept in the user default "promptDisplayMode".
enum class PromptDisplayMode { compact, comfortable };

// "compact" or "comfortable".
QString rawValue(PromptDisplayMode mode);
// Exactly "compact" is compact; anything else, an absent default included,
// is comfortable.
PromptDisplayMode promptDisplayModeFromRaw(const QString& raw);

// The user default that holds the mode.
QString promptDisplayModeDefaultsKey();

} // namespace kestrum
