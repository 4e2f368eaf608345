#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace kestrum::bench {

class SharedGrab;

// The application's windows as another X client sees them: when its tray
// icon is embedded and mapped, when a window of its own is mapped, what a
// window shows (its pixels), and key presses sent with XTest as a keyboard
// would. Called from the harness's main thread; poll() handles the events.
class AppWindows {
public:
    explicit AppWindows(const QByteArray& display);
    ~AppWindows();
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    bool ok() const { return m_ok; }
    int fd() const;

    // Follows the windows of this process from now on (forgets the last).
    void follow(qint64 pid);
    // Reads the events that arrived; cheap when there are none.
    void poll();

    // The tray icon (a small window of the process embedded by the tray),
    // once it is mapped; 0 before.
    uint32_t trayIcon() const { return m_trayIcon; }
    qint64 trayIconMappedNs() const { return m_trayIconMappedNs; }
    // The last window of the process that a window manager framed and that
    // is mapped and at least 300×200 (a window the user sees), or 0.
    uint32_t shownWindow() const;
    qint64 shownWindowMappedNs() const { return m_shownMappedNs; }
    void forgetShownWindow();

    struct Pixels {
        int width = 0;
        int height = 0;
        QByteArray data; // 32-bit pixels, rows of width*4
        bool isValid() const { return width > 0 && !data.isEmpty(); }
    };
    Pixels grab(uint32_t window);
    // The part of a window's pixels inside `area` (window coordinates).
    Pixels grab(uint32_t window, const QRect& area);
    // A point of the screen in the window's coordinates.
    QPoint fromScreen(uint32_t window, const QPoint& point);
    // Whether two grabs differ by more than a blinking text cursor (a
    // change narrower than 4 pixels).
    static bool differs(const Pixels& a, const Pixels& b);
    // Whether a grab holds a single colour.
    static bool isBlank(const Pixels& pixels);

    // Gives the window the input focus (through the window manager).
    void activate(uint32_t window);
    // Clicks the first button at (x, y) inside the window, as a mouse would.
    bool click(uint32_t window, int x, int y);
    // Presses and releases the key of `keysym` (with Control if asked).
    bool tap(uint32_t keysym, bool control = false);
    // The same at a point of the screen, with any button (3: the right one).
    void clickAt(int x, int y, int button = 1);
    // One notch of the mouse wheel at a point of the screen.
    void wheel(int x, int y, bool down);
    // Types lower-case Latin letters and spaces.
    bool type(const QString& text);
    // Asks the window manager to close the window, as its close button does.
    void close(uint32_t window);
    uint32_t root() const { return m_root; }
    // The last menu or popup of the process (an override-redirect window)
    // mapped since forgetPopup(), or 0.
    uint32_t popup() const { return m_popup; }
    qint64 popupMappedNs() const { return m_popupMappedNs; }
    void forgetPopup();

private:
    void handle(xcb_generic_event_t* event);
    std::optional<qint64> pidOf(uint32_t window);
    void watchMapping(uint32_t window);

    xcb_connection_t* m_c = nullptr;
    xcb_key_symbols_t* m_keys = nullptr;
    std::unique_ptr<SharedGrab> m_shared;
    uint32_t m_root = 0;
    uint32_t m_pidAtom = 0;
    uint32_t m_activeAtom = 0;
    uint32_t m_closeAtom = 0;
    bool m_ok = false;
    qint64 m_pid = 0;
    uint32_t m_trayCandidate = 0;
    uint32_t m_trayIcon = 0;
    qint64 m_trayIconMappedNs = 0;
    QSet<uint32_t> m_framed; // windows of the process inside a window manager frame
    uint32_t m_shown = 0;
    qint64 m_shownMappedNs = 0;
    uint32_t m_popup = 0;
    qint64 m_popupMappedNs = 0;
};

} // namespace kestrum::bench
