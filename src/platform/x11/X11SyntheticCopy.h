#pragma once

#include "platform/SyntheticCopy.h"
#include "platform/x11/X11ClientIdentity.h"
#include "platform/x11/X11Connection.h"

#include <QElapsedTimer>
#include <QObject>
#include <memory>

struct _XCBKeySymbols;

namespace kestrum {

// The copy keystroke made with XTest, which reaches the window with the
// keyboard focus. Before sending it waits until the user has let go of every
// key: XTest presses combine with keys still held (the hot key's Alt would
// turn Ctrl+C into Ctrl+Alt+C), the X server does not let XTest release a key
// the user holds, and while the hot key is held its grab takes every key
// event. Then it checks that the focus is in the target's client, and sends
// Ctrl+C, or Ctrl+Shift+C to a terminal (Ctrl+C would interrupt its command),
// or nothing to a terminal that has no copy key.
class X11SyntheticCopy : public QObject, public SyntheticCopy {
    Q_OBJECT
public:
    explicit X11SyntheticCopy(QObject* parent = nullptr);
    ~X11SyntheticCopy() override;

    bool isAvailable() const override { return m_available; }
    void sendCopy(const ApplicationWindow& target, Completion done) override;

    // How long the user may keep keys down before the copy is given up.
    static constexpr int keyReleaseTimeoutMs = 1000;
    static constexpr int keyPollIntervalMs = 15;

private:
    void waitForRelease(const ApplicationWindow& target, Completion done, QElapsedTimer waited);
    SyntheticCopyResult send(const ApplicationWindow& target);
    bool anyKeyDown() const;
    bool focusIsIn(const ApplicationWindow& target) const;
    void fakeKey(quint8 keycode, bool press);

    std::optional<X11Connection> m_x11;
    std::unique_ptr<X11ClientIdentity> m_identity;
    _XCBKeySymbols* m_symbols = nullptr;
    bool m_available = false;
};

} // namespace kestrum
