#pragma once

#include "platform/ApplicationWindow.h"

#include <QString>

namespace kestrum {

// What a selection held when it was read.
struct SelectionContent {
    enum class Kind {
        // No owner, an owner outside the asked-for client, or no plain text.
        None,
        Text,
        // Marked by a password manager as a secret: never read.
        Secret,
    };
    Kind kind = Kind::None;
    // The plain text as the owner gave it (untrimmed); empty unless Text.
    QString text;
};

// Reads the X selections: PRIMARY (the text the user selected) and CLIPBOARD
// (what was copied). Main thread only. Reads may block briefly while the
// owner answers; the time is bounded.
class SelectionReader {
public:
    virtual ~SelectionReader();

    // PRIMARY, but only when its owner is the same X client as `owner`'s
    // window, or (with a verified pid) a client of the same process.
    virtual SelectionContent primarySelection(const ApplicationWindow& owner) = 0;

    // Grows by at least one whenever the clipboard changes owner or content.
    virtual quint64 clipboardChangeCount() const = 0;
    virtual SelectionContent clipboard() = 0;
};

} // namespace kestrum
