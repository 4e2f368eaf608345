/*
 * Connects the tray menu, the hot keys and the session service to the capture pipeline and the
 * windows. A capture obtains a text or image and its source application, goes to the pipeline, and
 * ends in a toast; requests from the session service also carry a reply that reports the outcome.
 * Much of this finishes later, so many callbacks hold a guarded pointer and check it before
 * touching the delegate. Several services are optional, and their absence is turned into a
 * message, a fallback or no action. Launch sets up the tray first, then the hot keys, then
 * background maintenance.
 */
#include "ui/shell/AppDelegate.h"

#include "core/hotkeys/HotkeyManager.h"
#include "core/migrations/LaunchMaintenance.h"
#include "core/store/AppModelContainer.h"
#include "core/settings/AppLanguage.h"
#include "core/settings/UserDefaults.h"
#include "core/shell/AccessibilityPoll.h"
#include "core/shell/CaptureMessages.h"
#include "core/shell/SelectedTextCapture.h"
#include "core/shell/ServiceImageDecoder.h"
#include "core/shell/ServiceRequest.h"
#include "core/shell/StatusMenuModel.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "ui/shell/CaptureToastPresenter.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/shell/StatusTrayItem.h"
#include "ui/shell/WindowActions.h"
#include "ui/theme/KestrumLogoIconEngine.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace kestrum {

// The poll is built from a function inside m_services, so that member must be initialised before
// it. The poll's granted signal is the end of the path that the alert's settings button starts.
AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_toasts(std::make_unique<CaptureToastPresenter>())
    , m_accessibilityPoll(std::make_unique<AccessibilityPoll>(m_services.captureAccessAvailable))
    , m_imageDecoder(std::make_unique<ServiceImageDecoder>())
{
    connect(m_accessibilityPoll.get(), &AccessibilityPoll::granted, this,
            [this] { showCaptureMessage(QStringLiteral("accessibilityGranted")); });
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::attachSessionService(KestrumSessionService& service)
{
    // The handlers are stored in the service and may be called after the delegate is gone; the
    // guarded pointer then reads null and the caller is answered with a failure instead of being
    // left waiting.
    const QPointer<AppDelegate> self(this);
    service.setTextHandler([self](const QString& text, const KestrumSessionService::Caller& caller,
                                  KestrumSessionService::Reply reply) {
        if (self)
            self->saveToKestrum(text, caller, std::move(reply));
        else
            reply(ServiceRequest::Outcome::failed);
    });
    service.setImageHandler([self](const QByteArray& bytes, const KestrumSessionService::Caller& caller,
                                   KestrumSessionService::Reply reply) {
        if (self)
            self->saveImageToKestrum(bytes, caller, std::move(reply));
        else
            reply(ServiceRequest::Outcome::failed);
    });
    // A signal connection with this object as context ends with it, so no guarded pointer is
    // needed here.
    connect(&service, &KestrumSessionService::showLibraryRequested, this,
            [this] { runWindowAction(&WindowActions::showLibrary); });
}

void AppDelegate::applicationDidFinishLaunching()
{
    // The program lives in the tray, so closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    setupMenuBar();
    QApplication::setWindowIcon(QIcon(new KestrumLogoIconEngine));
    setupHotkeys();
    if (m_services.defaults)
        connect(m_services.defaults, &UserDefaults::changed, this, &AppDelegate::rebuildMenuObserver);
    startLaunchMaintenance();
}

// Does nothing without a store, and runs once: the maintenance object is kept after it finishes,
// so a second call returns early.
void AppDelegate::startLaunchMaintenance()
{
    // Whatever must be settled before anything reads the store is done when
    // the store is opened; what is left grows with the library and runs on a
    // worker while captures and the library already work.
    if (!m_services.container || m_maintenance)
        return;
    AppModelContainer* container = m_services.container;
    m_maintenance = std::make_unique<LaunchMaintenance>(LaunchMaintenance::Options{
        container->path(), m_services.defaults ? m_services.defaults->filePath() : QString(),
        container->createdAtOpen(), m_services.migrations});
    // Connected before the start so that the result cannot be missed. Other readers of the store
    // are told of a write only when something changed, but the capture index is prepared in either
    // case.
    connect(m_maintenance.get(), &LaunchMaintenance::finished, this, [this, container](const QList<QUuid>& changed) {
        if (!changed.isEmpty())
            container->announceWrite();
        // The capture index's first full read comes after the maintenance's
        // writes, so it is made once and the first capture does not wait.
        if (m_services.pipeline)
            m_services.pipeline->prepare();
    });
    m_maintenance->start();
}

// --- Tray and menu --------------------------------------------------------

void AppDelegate::setupMenuBar()
{
    m_statusItem = std::make_unique<StatusTrayItem>(m_services.trayHosts);
    connect(m_statusItem.get(), &StatusTrayItem::commandTriggered, this, &AppDelegate::runMenuCommand);
    // The menu is in place before the icon appears, so the first click already finds it.
    buildMenu();
    m_statusItem->show();
}

// Rebuilds the whole menu with the language and hot keys of this moment. Without a hot-key manager
// the default key combinations are shown, and before the tray item exists the call does nothing.
void AppDelegate::buildMenu()
{
    if (!m_statusItem)
        return;
    const HotkeySpec settings = m_services.hotkeys ? m_services.hotkeys->openSettings()
                                                   : defaultSpec(HotkeyAction::openSettings);
    const HotkeySpec library = m_services.hotkeys ? m_services.hotkeys->hudToggle() : defaultSpec(HotkeyAction::hudToggle);
    m_statusItem->setMenuModel(buildStatusMenuModel(currentAppLanguage(), settings, library));
}

// The defaults signal reports the keys that changed; the check keeps unrelated settings from
// rebuilding the menu.
void AppDelegate::rebuildMenuObserver(const QStringList& changedKeys)
{
    if (statusMenuNeedsRebuild(changedKeys))
        buildMenu();
}

void AppDelegate::runMenuCommand(StatusMenuCommand command)
{
    // There is no default branch, so a compiler can warn when a new command is added but not
    // handled here.
    switch (command) {
    case StatusMenuCommand::showSettings: runWindowAction(&WindowActions::showSettings); break;
    case StatusMenuCommand::toggleLibrary: runWindowAction(&WindowActions::toggleLibrary); break;
    case StatusMenuCommand::showStatistics: runWindowAction(&WindowActions::showStatistics); break;
    case StatusMenuCommand::showBackupManagement: runWindowAction(&WindowActions::showBackupManagement); break;
    case StatusMenuCommand::showAbout: runWindowAction(&WindowActions::showAbout); break;
    case StatusMenuCommand::quit: quit(); break;
    case StatusMenuCommand::none: break;
    }
}

void AppDelegate::quit()
{
    // Open dialogs end without asking; nothing is pending, every change is saved when made.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // If the same widget is still active after being asked to close, the loop stops; otherwise
        // it would ask the same widget forever.
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    // Not quit(): it asks every window to close first and gives up when one
    // refuses, and the library window hides instead of closing.
    QCoreApplication::exit(0);
}

// --- Hot keys and captures ------------------------------------------------

void AppDelegate::setupHotkeys()
{
    HotkeyManager* hotkeys = m_services.hotkeys;
    if (!hotkeys)
        return;
    const QPointer<AppDelegate> self(this);
    // Both signals are connected before the actions are registered, so refusals reported during
    // registration still reach the toast. The unique connections keep a repeated setup from
    // showing each toast twice.
    connect(&hotkeys->recorder(), &HotkeyRecorder::hotkeyChangeFinished, this, &AppDelegate::showHotkeyChangeToast,
            Qt::UniqueConnection);
    connect(hotkeys, &HotkeyManager::registrationFailed, this, &AppDelegate::showHotkeyUnavailableToast,
            Qt::UniqueConnection);
    // Wraps a delegate method as a callback that does nothing once the delegate is gone. The raw
    // pointer is taken because QPointer has no operator for calling through a member pointer.
    const auto bind = [self](void (AppDelegate::*method)()) {
        return [self, method] {
            if (self)
                (self.data()->*method)();
        };
    };
    // The same for window actions, which go through runWindowAction so that missing windows are
    // tolerated.
    const auto window = [self](void (WindowActions::*action)()) {
        return [self, action] {
            if (self)
                self->runWindowAction(action);
        };
    };
    hotkeys->registerAction(HotkeyAction::hudToggle, window(&WindowActions::toggleLibrary));
    hotkeys->registerAction(HotkeyAction::hudDismiss, window(&WindowActions::hideLibrary));
    hotkeys->registerAction(HotkeyAction::openSettings, window(&WindowActions::showSettings));
    hotkeys->registerAction(HotkeyAction::copyTextPhoto, bind(&AppDelegate::handleQuickGrab));
    hotkeys->registerAction(HotkeyAction::copyPrompt, bind(&AppDelegate::handleClipboardCapture));
    hotkeys->registerAction(HotkeyAction::screenCapture, bind(&AppDelegate::handleScreenshotOnlyCapture));
}

// The ending for captures started by a hot key: it shows a toast, and there is no caller to
// answer. Captures from the session service use replyingOutcomeHandler instead.
CapturePipeline::Completion AppDelegate::outcomeHandler()
{
    const QPointer<AppDelegate> self(this);
    return [self](const CaptureOutcome& outcome) {
        if (self)
            self->presentCaptureOutcome(outcome);
    };
}

// Shared start of the two text hot keys. The completion runs just on success; failures are handled
// here, so the callers deal with nothing but the text and its source.
void AppDelegate::captureSelectedText(TextCompletion completion)
{
    if (!m_services.selectedText) {
        showCaptureMessage(QStringLiteral("captureSourceUnavailable"));
        return;
    }
    const QPointer<AppDelegate> self(this);
    m_services.selectedText->captureSelectedText(
        [self, completion](const QString& text, const SourceApplicationSnapshot& source) {
            if (self)
                completion(text, source);
        },
        [self](SelectedTextFailure failure) {
            if (!self)
                return;
            // A failure with a message key becomes a toast. One without a key is treated as
            // missing access and leads to a recheck, and perhaps to the alert.
            if (const std::optional<QString> key = captureMessageKey(failure))
                self->showCaptureMessage(*key);
            else
                self->handleAccessMissing();
        });
}

void AppDelegate::handleAccessMissing()
{
    // The capture is abandoned; the user presses the hot key again once access is there.
    const QPointer<AppDelegate> self(this);
    // Access is tested again after a short delay before the user is interrupted, so access that
    // has appeared meanwhile gives a toast rather than a modal alert.
    QTimer::singleShot(accessRecheckMs, this, [self] {
        if (!self)
            return;
        // An unset access check counts as no access, so the alert is shown.
        if (self->m_services.captureAccessAvailable && self->m_services.captureAccessAvailable())
            self->showCaptureMessage(QStringLiteral("accessibilityGranted"));
        else
            self->showAccessibilitySettingsAlert();
    });
}

// Passes the text on as it was read, without trimming; compare the quick grab below.
void AppDelegate::handleClipboardCapture()
{
    const QPointer<AppDelegate> self(this);
    captureSelectedText([self](const QString& text, const SourceApplicationSnapshot& source) {
        if (!self)
            return;
        if (!self->m_services.pipeline) {
            self->showCaptureMessage(QStringLiteral("captureFailed"));
            return;
        }
        self->m_services.pipeline->captureText(text, source, self->outcomeHandler());
    });
}

void AppDelegate::handleQuickGrab()
{
    const QPointer<AppDelegate> self(this);
    captureSelectedText([self](const QString& text, const SourceApplicationSnapshot& source) {
        if (!self)
            return;
        // Trimmed before the screenshot is requested: "  note " is sent as "note", and a selection
        // of blanks alone is reported as a failed capture.
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || !self->m_services.pipeline) {
            self->showCaptureMessage(QStringLiteral("captureFailed"));
            return;
        }
        self->m_services.pipeline->captureWithScreenshot(trimmed, source, self->outcomeHandler());
    });
}

void AppDelegate::handleScreenshotOnlyCapture()
{
    // The source is read before region selection starts, because selecting a region may change
    // which application is in front.
    const std::optional<SourceApplicationSnapshot> source =
        m_services.workspace ? m_services.workspace->captureSourceApplication() : std::nullopt;
    if (!source) {
        showCaptureMessage(QStringLiteral("captureSourceUnavailable"));
        return;
    }
    if (!m_services.regionCapture) {
        showCaptureMessage(QStringLiteral("captureCancelled"));
        return;
    }
    const QPointer<AppDelegate> self(this);
    // Copied out of the optional so that the callback owns its data after this function has
    // returned.
    const SourceApplicationSnapshot snapshot = *source;
    m_services.regionCapture->startCapture([self, snapshot](const QImage& image) {
        if (!self)
            return;
        // A null image means that no region was delivered, and it is reported as cancelled, not
        // failed.
        if (image.isNull()) {
            self->showCaptureMessage(QStringLiteral("captureCancelled"));
            return;
        }
        if (!self->m_services.pipeline) {
            self->showCaptureMessage(QStringLiteral("captureFailed"));
            return;
        }
        self->m_services.pipeline->captureImage(image, snapshot, self->outcomeHandler());
    });
}

// A save with no known caller and nobody waiting for an answer.
void AppDelegate::saveToKestrum(const QString& text)
{
    saveToKestrum(text, std::nullopt, {});
}

// Checks the text, finds its source application, then hands it to the pipeline. Text that is too
// long has its own message and answer; other refusals, a missing pipeline and an unknown source
// share the no-selection answer.
void AppDelegate::saveToKestrum(const QString& text, const std::optional<SourceApplicationSnapshot>& caller,
                                ServiceReply reply)
{
    // Holds the reply by reference, so it may be used just within this call and before the reply
    // is moved into the later callback.
    const auto answer = [&reply](const QString& outcome) {
        if (reply)
            reply(outcome);
    };
    const ServiceRequest::CheckedText checked = ServiceRequest::checkText(text);
    if (checked.verdict == ServiceRequest::TextVerdict::tooLong) {
        showCaptureMessage(QStringLiteral("captureTextTooLong"));
        answer(ServiceRequest::Outcome::tooLong);
        return;
    }
    // Takes the reply as a parameter because it is copied into the callback below, which outlives
    // this function's own variables.
    const auto noSelection = [this](const ServiceReply& reply) {
        showCaptureMessage(QStringLiteral("captureNoSelection"));
        if (reply)
            reply(ServiceRequest::Outcome::noSelection);
    };
    if (checked.verdict != ServiceRequest::TextVerdict::accepted || !m_services.pipeline) {
        noSelection(reply);
        return;
    }
    // From here on the reply belongs to the callback. It receives the checked text, not the text
    // as it was passed in.
    serviceCaptureSourceLater(caller, [this, noSelection, text = checked.text, reply = std::move(reply)](
                                          const std::optional<SourceApplicationSnapshot>& source) {
        if (!source || !m_services.pipeline) {
            noSelection(reply);
            return;
        }
        m_services.pipeline->captureText(text, *source, replyingOutcomeHandler(reply));
    });
}

void AppDelegate::saveImageToKestrum(const QByteArray& imageData)
{
    saveImageToKestrum(imageData, std::nullopt, {});
}

void AppDelegate::saveImageToKestrum(const QByteArray& imageData,
                                     const std::optional<SourceApplicationSnapshot>& caller, ServiceReply reply)
{
    const QPointer<AppDelegate> self(this);
    // Runs when the decoder has a result. Each path through it must call done, because the decoder
    // holds the next image back until then.
    const auto capture = [self, caller, reply](const ServiceRequest::DecodedImage& decoded,
                                               ServiceImageDecoder::Done done) {
        if (!self) {
            done();
            return;
        }
        // The common ending for refusals: it frees the decoder, shows the failure and answers the
        // caller. The size verdict is kept as a flag, so an oversized image is answered as too
        // large although the toast is the same.
        const auto refuse = [self, reply, done, tooLarge = decoded.verdict == ServiceRequest::ImageVerdict::tooLarge] {
            done();
            if (self)
                self->showCaptureMessage(QStringLiteral("captureFailed"));
            if (reply)
                reply(tooLarge ? ServiceRequest::Outcome::tooLarge : ServiceRequest::Outcome::failed);
        };
        if (decoded.verdict != ServiceRequest::ImageVerdict::decoded || !self->m_services.pipeline) {
            refuse();
            return;
        }
        self->serviceCaptureSourceLater(caller, [self, reply, done, refuse, image = decoded.image](
                                                    const std::optional<SourceApplicationSnapshot>& source) {
            // Tested again because the source arrives later, and the delegate or its pipeline may
            // have gone in the meantime.
            if (!source || !self || !self->m_services.pipeline) {
                refuse();
                return;
            }
            // The next image is decoded once this capture has ended.
            CapturePipeline::Completion outcome = self->replyingOutcomeHandler(reply);
            self->m_services.pipeline->captureImage(image, *source, [outcome, done](const CaptureOutcome& result) {
                // The decoder is released before the outcome is shown and answered, so the next
                // image does not wait for either.
                done();
                outcome(result);
            });
        });
    };
    const bool queued = m_imageDecoder->decode(imageData, capture);
    // The decoder did not accept the image, so the caller is answered at once.
    if (!queued) {
        showCaptureMessage(QStringLiteral("captureFailed"));
        if (reply)
            reply(ServiceRequest::Outcome::failed);
    }
}

// Prefers the application in front and falls back to the caller. With nothing in front and a known
// caller the answer is the caller; with neither it is empty, and the save is refused. Without a
// workspace the answer is given before this function returns.
void AppDelegate::serviceCaptureSourceLater(const std::optional<SourceApplicationSnapshot>& caller,
                                            SourceAnswer answer)
{
    // The own-window rule guards reading the selection; a text or image handed
    // over the bus comes from its caller even while our window is in front.
    if (!m_services.workspace) {
        answer(caller);
        return;
    }
    m_services.workspace->captureSourceApplicationLater(
        this, [caller, answer = std::move(answer)](const std::optional<SourceApplicationSnapshot>& front) {
            answer(front ? front : caller);
        });
}

// Like outcomeHandler, but it also answers the caller. The reply is outside the guard, so it is
// sent even when the delegate is gone and no toast can be shown.
CapturePipeline::Completion AppDelegate::replyingOutcomeHandler(ServiceReply reply)
{
    const QPointer<AppDelegate> self(this);
    return [self, reply = std::move(reply)](const CaptureOutcome& outcome) {
        if (self)
            self->presentCaptureOutcome(outcome);
        if (reply)
            reply(ServiceRequest::outcomeName(outcome));
    };
}

// --- Messages -------------------------------------------------------------

void AppDelegate::presentCaptureOutcome(const CaptureOutcome& outcome)
{
    showCaptureMessage(CaptureMessages::outcomeMessageKey(outcome));
}

void AppDelegate::showCaptureMessage(const QString& key)
{
    presentToast(CaptureMessages::messageToast(key, currentAppLanguage()));
}

void AppDelegate::showHotkeyChangeToast(HotkeyAction action, const HotkeyChangeResult& result)
{
    // Some results give no toast, and then nothing is shown.
    if (const std::optional<ToastMessage> toast = CaptureMessages::hotkeyChangeToast(action, result, currentAppLanguage()))
        presentToast(*toast);
}

void AppDelegate::showHotkeyUnavailableToast(HotkeyAction action, const HotkeySpec& spec)
{
    // The refusals of one registration round arrive one by one, each queued;
    // one toast names them all instead of each hiding the one before.
    const bool first = m_refusedHotkeys.isEmpty();
    // A second refusal of the same action replaces the first, so the action is named once, with
    // its latest key combination.
    m_refusedHotkeys.removeIf([action](const auto& refused) { return refused.first == action; });
    m_refusedHotkeys.append({action, spec});
    // Just the first refusal schedules the toast. If three arrive before the event loop gets to
    // it, the list holds three entries and one toast shows them.
    if (first)
        QMetaObject::invokeMethod(this, &AppDelegate::showRefusedHotkeys, Qt::QueuedConnection);
}

void AppDelegate::showRefusedHotkeys()
{
    // Empties the list while taking it, so the next refusal counts as the first again and
    // schedules a new toast.
    auto refused = std::exchange(m_refusedHotkeys, {});
    if (refused.isEmpty())
        return;
    // Sorted by action, so the names do not depend on the order in which the refusals arrived.
    std::stable_sort(refused.begin(), refused.end(),
                     [](const auto& a, const auto& b) { return rawValue(a.first) < rawValue(b.first); });
    presentToast(CaptureMessages::hotkeysUnavailableToast(refused, currentAppLanguage()));
}

void AppDelegate::presentToast(const ToastMessage& message)
{
    m_toasts->presentToast(message);
}

// --- Capture access -------------------------------------------------------

void AppDelegate::showAccessibilitySettingsAlert()
{
    // An installed build runs from the system's binary folders, a development
    // build from its build tree.
    const QString dir = QCoreApplication::applicationDirPath();
    // "/usr/local/bin" counts as installed, while a build folder under a home directory does not.
    // The closing slash keeps a folder such as "/usrdata" from matching.
    const bool installed = dir.startsWith(QLatin1String("/usr/")) || dir.startsWith(QLatin1String("/opt/"));
    // A supplied alert function takes the place of the message box, and its choice is handled in
    // the same way.
    const AccessibilityAlert::Choice choice = m_services.runAccessibilityAlert
                                                  ? m_services.runAccessibilityAlert(installed)
                                                  : AccessibilityAlert::run(installed);
    switch (choice) {
    case AccessibilityAlert::Choice::openSettings:
        // Linux has no permission page to open: watch for access instead.
        startAccessibilityPolling();
        break;
    case AccessibilityAlert::Choice::checkAgain:
        // Checks once and reports either result; it does not start the polling.
        showCaptureMessage(m_services.captureAccessAvailable && m_services.captureAccessAvailable()
                               ? QStringLiteral("accessibilityGranted")
                               : QStringLiteral("accessibilityStillDisabled"));
        break;
    case AccessibilityAlert::Choice::cancel:
        break;
    }
}

void AppDelegate::startAccessibilityPolling()
{
    m_accessibilityPoll->start();
}

bool AppDelegate::accessibilityPolling() const
{
    return m_accessibilityPoll->isRunning();
}

// --- Windows --------------------------------------------------------------

void AppDelegate::runWindowAction(void (WindowActions::*action)())
{
    if (m_services.windows)
        (m_services.windows->*action)();
}

} // namespace kestrum
