#pragma once

#include "ui/shell/AccessibilityAlert.h"

#include <QtGlobal>
#include <functional>
#include <memory>

namespace kestrum {

class AppDelegate;
class AppModelContainer;
class FrontmostApplicationProvider;
class GlobalHotkeyBackend;
class HeapTrimHold;
class HotkeyManager;
class OverlayRegionCapture;
class PromptCapturePipeline;
class PromptCaptureService;
class SelectedTextCapture;
class TrayHostMonitor;
class SelectionReader;
class ShellWindowActions;
class ShellWindowActionsAdapter;
class SyntheticCopy;
class UserDefaults;
class WorkspaceMonitor;

// The shell's own objects wired together: hot keys, the source of a capture,
// the selected-text capture, the capture pipeline, the window host and the
// delegate. The caller picks the backends and the capture service and keeps
// them alive for the composition's lifetime. Main thread only.
class ShellComposition {
public:
    struct Backends {
        UserDefaults& defaults;
        AppModelContainer& container;
        PromptCaptureService& captures;
        // Null where the display has no global hot keys.
        GlobalHotkeyBackend* hotkeys = nullptr;
        FrontmostApplicationProvider& frontmost;
        SelectionReader& selections;
        SyntheticCopy& syntheticCopy;
        // Captures from this process are refused.
        qint64 ownProcessIdentifier = -1;
        // Whether selected text can be read and copied on this display.
        std::function<bool()> captureAccessAvailable;
        // Empty: the real, modal alert.
        std::function<AccessibilityAlert::Choice(bool installedBuild)> runAccessibilityAlert;
        // Null: the tray icon docks only into a tray present at launch.
        TrayHostMonitor* trayHosts = nullptr;
        // Null: the source of a text handed over the bus is asked of
        // `frontmost` on the main thread. Else one that may be asked from a
        // worker.
        FrontmostApplicationProvider* workerFrontmost = nullptr;
    };

    explicit ShellComposition(Backends backends);
    ~ShellComposition();
    ShellComposition(const ShellComposition&) = delete;
    ShellComposition& operator=(const ShellComposition&) = delete;

    // The launch sequence: migrations, tray, hot keys, observers.
    void start();

    AppDelegate& delegate() { return *m_delegate; }
    HotkeyManager& hotkeys() { return *m_hotkeys; }
    ShellWindowActions& windows() { return *m_windowHost; }

private:
    PromptCaptureService& m_captures;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<WorkspaceMonitor> m_workspace;
    std::unique_ptr<SelectedTextCapture> m_selectedText;
    std::unique_ptr<PromptCapturePipeline> m_pipeline;
    std::unique_ptr<OverlayRegionCapture> m_regionCapture;
    std::unique_ptr<ShellWindowActions> m_windowHost;
    std::unique_ptr<ShellWindowActionsAdapter> m_windows;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<HeapTrimHold> m_heapTrimHold;
};

} // namespace kestrum
