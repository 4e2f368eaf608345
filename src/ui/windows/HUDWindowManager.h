#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

namespace kestrum {

class LibraryWindow;

// Hosts the library window: makes it once, on first demand, and keeps it;
// closing only hides it. One live instance per process (ShellWindowActions
// makes it); `shared()` finds it. Main thread only.
class HUDWindowManager : public QObject {
    Q_OBJECT
public:
    using ContentFactory = std::function<QWidget*()>;

    explicit HUDWindowManager(QObject* parent = nullptr);
    ~HUDWindowManager() override;

    // The live instance, or null.
    static HUDWindowManager* shared();

    // The library window once made, else null.
    LibraryWindow* hudWindow() const;

    // Shows the library window without activating it. The first call makes
    // the window (1050 × 720, centred on the primary screen) around the
    // widget `makeContent` returns (an empty area when it is empty or returns
    // null); later calls restore and show the kept window and never call
    // `makeContent`. Without a screen nothing happens.
    void showHUD(const ContentFactory& makeContent = {});
    // What showHUD makes the content with when it is given no factory.
    void setContentFactory(ContentFactory makeContent) { m_contentFactory = std::move(makeContent); }

    // The hide-library command: hides the window when it exists, is visible
    // and is not minimised; otherwise nothing.
    void hideHUD();

signals:
    // The library window was shown for the first time. Emitted once per
    // window, so once per process in practice (the window is never closed
    // for good). Background jobs that wait for the library start here.
    void firstShown();

private:
    QPointer<LibraryWindow> m_window;
    ContentFactory m_contentFactory;
};

} // namespace kestrum
