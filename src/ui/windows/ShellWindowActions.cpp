/*
 * Carries out the shell's window commands and owns the windows they open. A command makes its
 * window when there is none, fills it with its view and then shows it or brings it forward; weak
 * pointers tell whether a window still exists. The store setters feed the shared library rows,
 * which the statistics window needs and the tags window is handed. Changing the store therefore
 * deletes the statistics window before it replaces the rows.
 */
#include "ShellWindowActions.h"

#include "core/librarywindow/LibraryRowsSource.h"

#include "core/backup/BackupManager.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/hotkeys/HotkeyRecordingMonitor.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"
#include "core/settings/AutostartEntry.h"
#include "core/settings/UserDefaults.h"
#include "core/shell/WindowOrderingRules.h"
#include "core/store/AppModelContainer.h"
#include "ui/tags/AllTagsView.h"
#include "ui/about/AboutView.h"
#include "ui/backup/BackupManagementView.h"
#include "ui/settings/SettingsView.h"
#include "ui/statistics/StatisticsView.h"
#include "ui/windows/AllTagsWindow.h"
#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/LibraryWindow.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/WindowOrdering.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <QPointer>

namespace kestrum {

namespace {

ShellWindowActions* liveActions = nullptr;

// The pointer value serves as the id, which toggleLibrary() later casts back to a widget. A window
// counts as on screen when its frame overlaps at least one screen, even partly.
OrderingCandidate candidateFor(QWidget* window)
{
    OrderingCandidate c;
    c.id = reinterpret_cast<quintptr>(window);
    c.number = WindowOrdering::windowNumber(window);
    c.visible = window->isVisible();
    c.takesFocus = !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
    c.opacity = window->windowOpacity();
    c.onScreen = false;
    const QRect frame = window->frameGeometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(frame)) {
            c.onScreen = true;
            break;
        }
    }
    return c;
}

} // namespace

ShellWindowActions::ShellWindowActions(HotkeyManager* hotkeys, QObject* parent)
    : QObject(parent)
    , m_hotkeys(hotkeys)
    , m_library(new HUDWindowManager(this))
{
    // Comes before the windows are made, so that the observer sees them being shown and can number
    // them.
    WindowOrdering::installObservers();
    if (hotkeys) {
        // The monitor is a child of this object and goes with it; Qt drops a destroyed filter from
        // the application by itself.
        m_recordingMonitor = new HotkeyRecordingMonitor(hotkeys->recorder(), this);
        qApp->installEventFilter(m_recordingMonitor);
    }
    liveActions = this;
}

ShellWindowActions::~ShellWindowActions()
{
    // A later instance may have taken the place already, and its entry must stay.
    if (liveActions == this)
        liveActions = nullptr;
    // The windows have no parent; they go with the object that made them.
    delete m_allTags.data();
    delete m_settings.data();
    delete m_about.data();
    delete m_backups.data();
    delete m_statistics.data();
    // The library window's model reads the shared rows until it goes.
    delete m_library;
    // The host is also a child of this object. Deleting it above takes it off the child list, so
    // QObject does not delete it a second time.
    m_library = nullptr;
}

ShellWindowActions* ShellWindowActions::shared()
{
    return liveActions;
}

SecondaryWindow* ShellWindowActions::makeWindow(const QString& titleKey, int width, int height,
    bool resizable, int minWidth, int minHeight)
{
    SecondaryWindow::Options options;
    // The product name after the dash is not translated.
    options.titleKey = titleKey;
    options.titleSuffix = QStringLiteral(" — Kestrum Pro");
    options.size = QSize(width, height);
    options.resizable = resizable;
    // With no minimum width the size stays invalid, and SecondaryWindow then sets no minimum; a
    // height given alone is ignored.
    if (minWidth > 0)
        options.minimumSize = QSize(minWidth, minHeight);
    auto* window = new SecondaryWindow(options);
    window->centreOnScreen();
    return window;
}

void ShellWindowActions::setModelContext(ModelContext* context)
{
    // A bare context comes without a container, so the old one is dropped; the new rows would
    // otherwise be made with a container that belongs to another context.
    m_storeContainer = nullptr;
    m_modelContext = context;
    makeLibraryRows();
}

void ShellWindowActions::setStoreContainer(AppModelContainer* container)
{
    m_storeContainer = container;
    // The context is taken from the container, so the two match; a null container clears both and
    // leaves no rows.
    m_modelContext = container ? &container->mainContext() : nullptr;
    makeLibraryRows();
}

void ShellWindowActions::makeLibraryRows()
{
    // The statistics view reads the rows it was made with.
    delete m_statistics.data();
    // Without a context the rows stay null, and openStatistics() then returns early.
    m_libraryRows.reset();
    if (m_modelContext)
        m_libraryRows = std::make_unique<LibraryRowsSource>(*m_modelContext, m_storeContainer, UserDefaults::shared());
}

void ShellWindowActions::openSettings()
{
    if (!m_settings) {
        m_settings = new SettingsWindow(m_hotkeys);
        // The language service is handed over only here, so setLanguageSupport() has to be called
        // before the settings are first opened.
        m_settings->setContent(new SettingsView(m_hotkeys, m_languageSupport, AutostartEntry::forRunningProgram()));
        m_settings->centreOnScreen();
    }
    // Lifts only this window, while the statistics, backups, about and tags commands go through
    // bringAllForward().
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void ShellWindowActions::showLibrary()
{
    // The context is needed only to make the window; one that exists is shown even without it.
    if (!m_library->hudWindow() && !m_modelContext)
        return;
    m_library->showHUD();
}

void ShellWindowActions::toggleLibrary()
{
    // Read before the library is shown: its activation would make the observer record the library
    // itself as the last used window.
    QWidget* noted = WindowOrdering::lastUsedWindow();
    showLibrary();

    QWidget* library = m_library->hudWindow();
    // There may still be no library window when no context is set; the other windows are brought
    // forward all the same.
    const std::optional<quintptr> libraryId =
        library ? std::optional<quintptr>(reinterpret_cast<quintptr>(library)) : std::nullopt;
    QList<OrderingCandidate> candidates;
    for (QWidget* window : WindowOrdering::orderedWindows())
        candidates.append(candidateFor(window));
    std::optional<OrderingCandidate> notedCandidate;
    if (noted)
        notedCandidate = candidateFor(noted);

    const std::optional<quintptr> key =
        WindowOrderingRules::libraryCommandKeyWindow(notedCandidate, libraryId, candidates);
    // The id is a widget's address, so it can be cast back; without one the windows are raised and
    // none is activated.
    WindowOrdering::bringAllForward(key ? reinterpret_cast<QWidget*>(*key) : nullptr);
}

void ShellWindowActions::hideLibrary()
{
    m_library->hideHUD();
}

void ShellWindowActions::openStatistics()
{
    if (!m_libraryRows)
        return;
    if (!m_statistics) {
        m_statistics = makeWindow(QStringLiteral("statistics"), 640, 520, true, 520, 420);
        m_statistics->setContent(new StatisticsView(*m_libraryRows));
    }
    WindowOrdering::bringAllForward(m_statistics);
}

void ShellWindowActions::openBackups()
{
    if (!m_backups) {
        m_backups = makeWindow(QStringLiteral("backupsWindowTitle"), 550, 400, false);
        if (BackupManager* manager = BackupManager::shared())
            m_backups->setContent(new BackupManagementView(*manager));
    }
    WindowOrdering::bringAllForward(m_backups);
}

void ShellWindowActions::openAbout()
{
    if (!m_about) {
        m_about = makeWindow(QStringLiteral("aboutAppMenu"), 460, 150, false);
        m_about->setContent(new AboutView);
    }
    WindowOrdering::bringAllForward(m_about);
}

void ShellWindowActions::openTags()
{
    if (!m_allTags) {
        auto* window = new AllTagsWindow(m_modelContext, m_libraryRows.get());
        // Its renames and deletes are written on a connection of their own.
        if (window->view() && m_storeContainer)
            window->view()->model().setWriteAnnouncer(
                [store = QPointer<AppModelContainer>(m_storeContainer)] {
                    // The callback holds the container weakly, because the tags window can still
                    // be open when the container goes.
                    if (store)
                        store->announceWrite();
                });
        connect(window, &AllTagsWindow::tagSelected, this, &ShellWindowActions::allTagsDidSelectTag);
        window->centreOnScreen();
        // The weak pointer turns null when the window is deleted on closing, and that makes the
        // next call build a new one.
        m_allTags = window;
    }
    WindowOrdering::bringAllForward(m_allTags);
}

} // namespace kestrum
