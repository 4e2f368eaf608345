#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace kestrum {

// Stored modifier bits. Hot keys keep the stored form of the original
// settings format, so old values and the settings file stay readable.
namespace hotkeymodifierbits {
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 shift = 0x20000;
constexpr quint64 command = 0x100000;
// The only bits the application ever stores.
constexpr quint64 all = 0x1E0000;
} // namespace hotkeymodifierbits

// One key combination: a key code from the key table, modifier bits, and the
// text shown for the key ("C", "Space", "F5", "⎋").
struct HotkeySpec {
    quint16 keyCode = 0;
    quint64 modifiers = 0;
    QString keySymbol;

    friend bool operator==(const HotkeySpec&, const HotkeySpec&) = default;

    // "Ctrl+Alt+Shift+Super+" for the set bits, in that order; empty for none.
    // Bits outside the four are ignored.
    QString modifierSymbols() const;
    // The modifiers followed by the key, e.g. "Alt+C", "Alt+Shift+S".
    QString displayText() const;

    // Whether the combination can be registered: a key the key table knows
    // (code 0 only as the A key), and at least one of the four modifiers.
    bool isUsable() const;

    // Compact JSON object with "keyCode", "modifiers" and "keySymbol".
    QByteArray toJson() const;
    // All three members required, with their types and ranges; anything else
    // gives nothing.
    static std::optional<HotkeySpec> fromJson(const QByteArray& json);
};

// The names of the set modifier bits, one element each, in the order Ctrl,
// Alt, Shift, Super; empty when none is set.
QStringList modifierSymbols(quint64 modifiers);

// How a stored key symbol is shown on Linux ("⎋" reads "Esc", the key the
// table calls "Delete" is the one labelled Backspace here).
QString keyDisplayName(const QString& keySymbol);

} // namespace kestrum
