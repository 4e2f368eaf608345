#pragma once

#include <QString>

namespace kestrum {

// The colour class of a toast's symbol.
enum class ToastTint { green, orange, secondary };

// One toast: its text, the symbol name and the tint of the symbol.
struct ToastMessage {
    QString text;
    QString symbol;
    ToastTint tint = ToastTint::green;

    friend bool operator==(const ToastMessage&, const ToastMessage&) = default;
};

} // namespace kestrum
