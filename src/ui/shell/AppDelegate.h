#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyChangeResult.h"
#include "core/hotkeys/HotkeySpec.h"
#include "core/shell/CapturePipeline.h"
#include "core/shell/ToastMessage.h"
#include "ui/shell/AccessibilityAlert.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kestrum {

class AccessibilityPoll;
class AppModelContainer;
class CaptureToastPresenter;
class DataMigrationService;
class LaunchMaintenance;
class HotkeyManager;
class KestrumSessionService;
class ModelContext;
class SelectedTextCapture;
class ServiceImageDecoder;
class StatusTrayItem;
class TrayHostMonitor;
class UserDefaults;
class WindowActions;
class WorkspaceMonitor;
enum class StatusMenuCommand;

// The application's shell: the launch sequence, the tray menu, the capture
// commands of the hot keys and the session service, and every toast. The
// backends are chosen by the caller and handed in. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserDefaults* defaults = nullptr;
        AppModelContainer* container = nullptr;
        // Null where the display has no global hot keys.
        HotkeyManager* hotkeys = nullptr;
        WorkspaceMonitor* workspace = nullptr;
        SelectedTextCapture* selectedText = nullptr;
        CapturePipeline* pipeline = nullptr;
        RegionCapture* regionCapture = nullptr;
        WindowActions* windows = nullptr;
        // Whether selected text can be read and copied on this display.
        std::function<bool()> captureAccessAvailable;
        // The permission explanation; replaceable so tests need no modal loop.
        std::function<AccessibilityAlert::Choice(bool installedBuild)> runAccessibilityAlert;
        // Null: the tray icon docks only into a tray present at launch.
        TrayHostMonitor* trayHosts = nullptr;
        // The launch migrations; null: DataMigrationService::shared().
        DataMigrationService* migrations = nullptr;
    };

    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence: tray and menu, hot keys, observers, then the
    // store's launch maintenance on a worker.
    void applicationDidFinishLaunching();
    StatusTrayItem* statusItem() const { return m_statusItem.get(); }
    // Null before the launch and without a store.
    LaunchMaintenance* launchMaintenance() const { return m_maintenance.get(); }

    // The capture commands of the hot keys.
    void handleClipboardCapture();
    void handleQuickGrab();
    void handleScreenshotOnlyCapture();

    // Messages.
    void showCaptureMessage(const QString& key);
    void showHotkeyChangeToast(HotkeyAction action, const HotkeyChangeResult& result);
    void presentToast(const ToastMessage& message);
    CaptureToastPresenter& toasts() { return *m_toasts; }

    // Capture access.
    void showAccessibilitySettingsAlert();
    bool accessibilityPolling() const;

    // Routes the session service's requests to the capture commands and the library.
    void attachSessionService(KestrumSessionService& service);

    // How long the capture waits after finding access missing before it
    // checks again.
    static constexpr int accessRecheckMs = 1500;

private:
    using TextCompletion = std::function<void(const QString&, const SourceApplicationSnapshot&)>;
    // Launch steps.
    void startLaunchMaintenance();
    void setupMenuBar();
    void buildMenu();
    void rebuildMenuObserver(const QStringList& changedKeys);
    void setupHotkeys();
    void quit();

    void saveToKestrum(const QString& text);
    void saveImageToKestrum(const QByteArray& imageData);
    // The same for a caller that waits for the outcome's name; `caller` is the
    // source when no other application is in front.
    using ServiceReply = std::function<void(const QString& outcome)>;
    void saveToKestrum(const QString& text, const std::optional<SourceApplicationSnapshot>& caller, ServiceReply reply);
    void saveImageToKestrum(const QByteArray& imageData, const std::optional<SourceApplicationSnapshot>& caller,
                            ServiceReply reply);
    void presentCaptureOutcome(const CaptureOutcome& outcome);
    // Another application holds the action's combination.
    void showHotkeyUnavailableToast(HotkeyAction action, const HotkeySpec& spec);
    void showRefusedHotkeys();
    void startAccessibilityPolling();
    // The menu, the hot keys and the session service reach the windows here.
    void runWindowAction(void (WindowActions::*action)());
    void captureSelectedText(TextCompletion completion);
    void handleAccessMissing();
    void runMenuCommand(StatusMenuCommand command);
    CapturePipeline::Completion outcomeHandler();
    CapturePipeline::Completion replyingOutcomeHandler(ServiceReply reply);
    // The source of a text or image handed over the bus, answered on a later
    // turn (the window system is not waited for here).
    using SourceAnswer = std::function<void(const std::optional<SourceApplicationSnapshot>& source)>;
    void serviceCaptureSourceLater(const std::optional<SourceApplicationSnapshot>& caller, SourceAnswer answer);

    Services m_services;
    std::unique_ptr<StatusTrayItem> m_statusItem;
    std::unique_ptr<CaptureToastPresenter> m_toasts;
    QList<std::pair<HotkeyAction, HotkeySpec>> m_refusedHotkeys;
    std::unique_ptr<AccessibilityPoll> m_accessibilityPoll;
    std::unique_ptr<ServiceImageDecoder> m_imageDecoder;
    std::unique_ptr<LaunchMaintenance> m_maintenance;
};

} // namespace kestrum
