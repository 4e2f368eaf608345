#pragma once
// Switches the test X server's keyboard layout with setxkbmap, as a user
// switching layouts does, and goes back to the US layout when it goes away.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kestrum::test {

class KeyboardLayout {
public:
    KeyboardLayout() = default;
    ~KeyboardLayout() { set(QStringLiteral("us")); }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // True once the server has the layout's keymap.
    static bool set(const QString& layout)
    {
        return QProcess::execute(QStringLiteral("setxkbmap"), {layout}) == 0;
    }
};

// Keycodes of the evdev keymap the test server uses: the same keys whatever
// layout is active.
namespace keycode {
constexpr quint8 ae01 = 10; // 1 on US, &/1 on French
constexpr quint8 ad06 = 29; // Y on US, Z on German
constexpr quint8 ac02 = 39; // S on US
constexpr quint8 ab03 = 54; // C on US and French, С on Russian
} // namespace keycode

} // namespace kestrum::test
