/*
 * Builds the shell's objects from the caller's backends, connects them with references and raw
 * pointers, and hands the set to the application delegate. Two hooks reach outside the
 * composition: the hot key texts given to L10n and the store write given to the capture service.
 * Both capture raw pointers to members, so the destructor takes them back before those members go.
 * Building only wires things up; start() runs the launch.
 */
#include "ui/shell/ShellComposition.h"

#include "core/capture/PromptCaptureService.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/shell/SelectedTextCapture.h"
#include "core/store/AppModelContainer.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/HeapTrimHold.h"
#include "ui/shell/OverlayRegionCapture.h"
#include "ui/shell/PromptCapturePipeline.h"
#include "ui/shell/ShellWindowActionsAdapter.h"
#include "ui/windows/ShellWindowActions.h"
#include "ui/windows/WindowOrdering.h"

namespace kestrum {

// Members are initialised in the order the header declares them, not in the order written here.
// The selected-text capture needs the workspace monitor, the window host needs the hot keys and
// the adapter needs the window host, so keep those declarations in that order.
ShellComposition::ShellComposition(Backends backends)
    : m_captures(backends.captures)
    , m_hotkeys(std::make_unique<HotkeyManager>(backends.defaults, backends.hotkeys))
    , m_workspace(std::make_unique<WorkspaceMonitor>(backends.frontmost, backends.ownProcessIdentifier,
                                                     backends.workerFrontmost))
    , m_selectedText(std::make_unique<SelectedTextCapture>(*m_workspace, backends.selections, backends.syntheticCopy))
    , m_pipeline(std::make_unique<PromptCapturePipeline>(backends.captures))
    , m_regionCapture(std::make_unique<OverlayRegionCapture>())
    , m_windowHost(std::make_unique<ShellWindowActions>(m_hotkeys.get()))
    , m_windows(std::make_unique<ShellWindowActionsAdapter>(*m_windowHost))
{
    HotkeyManager* hotkeys = m_hotkeys.get();
    // The texts are read from the manager at each call, so a changed hot key shows up without
    // setting the provider again.
    L10n::setHotkeyDisplayProvider([hotkeys] {
        return L10n::HotkeyDisplayStrings{hotkeys->copyPrompt().displayText(), hotkeys->copyTextPhoto().displayText(),
                                          hotkeys->screenCapture().displayText()};
    });
    backends.captures.setModelContext(&backends.container.mainContext());
    m_windowHost->setStoreContainer(&backends.container);
    // A new prompt joins the library's rows in place: only it is read, not
    // the whole store again.
    backends.captures.setStoreWrite(
        [host = m_windowHost.get(), context = &backends.container.mainContext()](
            const QUuid& id, const std::function<bool()>& work) {
            return LibraryRowsSource::writePrompts(host->libraryRows(), *context, {id}, work);
        });

    AppDelegate::Services services;
    services.defaults = &backends.defaults;
    services.container = &backends.container;
    services.hotkeys = m_hotkeys.get();
    services.workspace = m_workspace.get();
    services.selectedText = m_selectedText.get();
    services.pipeline = m_pipeline.get();
    services.regionCapture = m_regionCapture.get();
    services.windows = m_windows.get();
    services.captureAccessAvailable = std::move(backends.captureAccessAvailable);
    services.runAccessibilityAlert = std::move(backends.runAccessibilityAlert);
    services.trayHosts = backends.trayHosts;
    // The delegate comes last because its services point at everything made above.
    m_delegate = std::make_unique<AppDelegate>(std::move(services));
}

ShellComposition::~ShellComposition()
{
    // The delegate goes first, while the objects its services point to still exist. The hooks are
    // then cleared before the hot keys and the window host are destroyed.
    m_delegate.reset();
    m_captures.setStoreWrite({});
    L10n::setHotkeyDisplayProvider({});
}

void ShellComposition::start()
{
    // The observers and the heap hold are in place before the delegate runs the launch.
    WindowOrdering::installObservers();
    m_heapTrimHold = std::make_unique<HeapTrimHold>();
    m_delegate->applicationDidFinishLaunching();
}

} // namespace kestrum
