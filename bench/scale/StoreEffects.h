#pragma once

#include <QString>
#include <functional>

namespace kestrum::bench {

// What the library window's steps should have changed, read from the store
// (read only) after the application quit: one row per step, "ok" or
// "FAILED (what was found)".
class StoreEffects {
public:
    using Note = std::function<void(const QString& row, const QString& value)>;
    // `generated` prompts were written; `prompts` is how many the store
    // should hold now (generated plus captured, less the deleted source).
    static void check(const QString& storePath, int generated, int prompts, const Note& note);
};

} // namespace kestrum::bench
