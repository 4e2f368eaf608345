#pragma once

#include <QString>

namespace kestrum {

class UserDefaults;

// The change counter of colours and category icons: views that draw them
// watch this user default and redraw when it moves.
class ColorVersion {
public:
    ColorVersion() = delete;

    static QString defaultsKey(); // "kestrum_color_version"

    // The stored counter; 0 when absent.
    static qint64 value(const UserDefaults& defaults);
    static qint64 value();

    // Adds one; at the largest signed 64-bit value it starts again at 0.
    static void bump(UserDefaults& defaults);
    static void bump();
};

} // namespace kestrum
