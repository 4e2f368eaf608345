#pragma once

#include "core/store/PromptCaptureType.h"

#include <optional>

namespace kestrum {

// What one capture ended with, as the shell reports it to the user.
struct CaptureOutcome {
    enum class Kind {
        saved,     // the prompt and its files are stored; `savedType` says which kind
        duplicate, // a text capture whose text is already a text prompt; nothing stored
        failed,    // nothing was stored (and no file was left behind)
    };

    Kind kind = Kind::failed;
    std::optional<PromptCaptureType> savedType;

    static CaptureOutcome saved(PromptCaptureType type) { return {Kind::saved, type}; }
    static CaptureOutcome duplicate() { return {Kind::duplicate, std::nullopt}; }
    static CaptureOutcome failed() { return {Kind::failed, std::nullopt}; }

    friend bool operator==(const CaptureOutcome&, const CaptureOutcome&) = default;
};

} // namespace kestrum
