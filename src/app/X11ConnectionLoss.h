#pragma once

#include <QString>

namespace kestrum {

// When the X server goes away, Qt's X11 plugin ends the process with exit(1)
// from the main thread while the workers still run: exit() then destroys
// static objects they use (a SIGSEGV, or "QMutex: destroying locked mutex").
// The plugin's warning just before is the one moment the application hears
// of it. There this says why in a line of its own and ends the process at
// once, without destructors, as a kill would: every save is one transaction
// and files are renamed into place, so nothing is lost that a kill keeps.
class X11ConnectionLoss {
public:
    // Installs a message handler in front of the current one, which still
    // gets every message.
    static void install();
    // Whether `message` is the plugin's last word before it exits.
    static bool isConnectionLoss(const QString& message);
    // What the user reads on the terminal then.
    static QString exitMessage();
};

} // namespace kestrum
