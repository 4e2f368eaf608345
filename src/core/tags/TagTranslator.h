#pragma once

#include <QString>
#include <optional>

namespace kestrum {

// Translates one short text between two tag languages. The application wires
// it to its translation service. Blocking: it is only called off the main
// thread, and may wait for the translation service as long as that takes.
// Implementations must be safe to call from any thread.
class TagTranslator {
public:
    virtual ~TagTranslator();
    // The translation of `text` from `source` to `target` ("ru", "en", ...);
    // nothing when no translation is available.
    virtual std::optional<QString> translate(const QString& text, const QString& source, const QString& target) const = 0;
};

} // namespace kestrum
