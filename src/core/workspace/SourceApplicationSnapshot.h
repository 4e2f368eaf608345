#pragma once

#include "platform/ApplicationWindow.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kestrum {

// The application a capture came from, taken when the capture starts.
struct SourceApplicationSnapshot {
    // 0 when the window system does not know it.
    qint32 processIdentifier = 0;
    // Trimmed; never empty.
    QString name;
    std::optional<QString> bundleIdentifier;

    // Where the selection is read and the copy keystroke goes: the frontmost
    // window, and whether the window system vouches for the pid.
    quint64 windowId = 0;
    bool processIdentifierVerified = false;

    ApplicationWindow window() const { return {windowId, processIdentifier, processIdentifierVerified}; }

    friend bool operator==(const SourceApplicationSnapshot&, const SourceApplicationSnapshot&) = default;
};

} // namespace kestrum
