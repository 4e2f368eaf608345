#pragma once

#include "platform/ApplicationWindow.h"

#include <QString>
#include <optional>

namespace kestrum {

// What the window system says about the application in front, unfiltered.
struct FrontmostApplication {
    // The window that has the user's attention (on X11 the client window
    // named by _NET_ACTIVE_WINDOW) and its process. Selections and synthetic
    // key presses are checked against the client that owns this window. The
    // pid is verified when the X server vouches for it (X-Resource); a pid the
    // client wrote into its own window property is only a claim.
    ApplicationWindow window;
    // The application's name as the desktop shows it, untrimmed; may be empty.
    QString name;
    // The desktop-entry id (or the window class when there is no entry);
    // empty when the system has none.
    QString bundleIdentifier;
};

// Asks the window system which application is in front. Main thread only,
// unless a backend says it may be asked from a worker.
class FrontmostApplicationProvider {
public:
    virtual ~FrontmostApplicationProvider();
    virtual std::optional<FrontmostApplication> frontmostApplication() = 0;
};

} // namespace kestrum
