#pragma once

#include <QString>

namespace kestrum {

// Terminal emulators, known by their WM_CLASS. In a terminal Ctrl+C
// interrupts the running command, so the copy keystroke must differ.
class TerminalEmulators {
public:
    enum class CopyKeystroke {
        // Not a known terminal: Ctrl+C.
        controlC,
        // A terminal that copies with Ctrl+Shift+C.
        controlShiftC,
        // A terminal without a copy key (Ctrl+Shift+C is still an interrupt
        // there): send nothing, its selection is in PRIMARY.
        none,
    };

    // `instance` and `windowClass` are the two parts of WM_CLASS.
    static CopyKeystroke copyKeystroke(const QString& instance, const QString& windowClass);
};

} // namespace kestrum
