#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kestrum {

// The kind of a prompt. Stored in PromptItem::captureTypeRaw by its raw value.
enum class PromptCaptureType {
    text,
    textWithScreenshot,
    screenshot,
};

// Every case, in declaration order.
inline constexpr std::array<PromptCaptureType, 3> allPromptCaptureTypes = {
    PromptCaptureType::text,
    PromptCaptureType::textWithScreenshot,
    PromptCaptureType::screenshot,
};

// "text", "textWithScreenshot" or "screenshot".
QString rawValue(PromptCaptureType type);

// The case whose raw value equals `raw` exactly (case-sensitive); nothing for
// any other text. Readers of a stored value use PromptItem::captureType(),
// which turns nothing into `text`.
std::optional<PromptCaptureType> promptCaptureTypeFromRaw(const QString& raw);

} // namespace kestrum
