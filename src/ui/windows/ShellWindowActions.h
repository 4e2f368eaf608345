#pragma once

#include "core/hotkeys/HotkeyManager.h"
#include "ui/windows/AllTagsWindow.h"
#include "ui/windows/SecondaryWindow.h"
#include "ui/windows/SettingsWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

namespace kestrum {

class AILanguageSupportService;
class LibraryRowsSource;
class AppModelContainer;
class HotkeyRecordingMonitor;
class HUDWindowManager;
class ModelContext;

// The window commands of the shell, called by the tray menu, the hot keys
// and the library window's sidebar. One instance, made by the application
// delegate at launch and kept until exit; `shared()` finds it (null when
// gone, and then the callers do nothing). Main thread only.
//
// Statistics, backups, about and settings are made on first use and kept:
// closing hides them, opening again brings the same window forward. The tags
// window is deleted when it closes and made anew the next time; while it is
// open, opening it again brings it forward. Titles are fixed when a window is
// made, in the interface language of that moment.
//
// It owns the library window host and the key monitor that feeds hot-key
// recordings (installed on the application; install no second one).
class ShellWindowActions : public QObject {
    Q_OBJECT
public:
    // `hotkeys` may be null (no global hot keys on this display).
    explicit ShellWindowActions(HotkeyManager* hotkeys, QObject* parent = nullptr);
    ~ShellWindowActions() override;

    static ShellWindowActions* shared();

    // The launch sequence's store context. Until it is set the library and
    // statistics commands do nothing (the store is not open yet).
    void setModelContext(ModelContext* context);
    ModelContext* modelContext() const { return m_modelContext; }
    // The store whose changes the rows follow; also sets its context.
    void setStoreContainer(AppModelContainer* container);
    // The library's rows that the windows share (made with the store's
    // context, read when a window first asks); null until the store is set.
    LibraryRowsSource* libraryRows() const { return m_libraryRows.get(); }
    // What the settings' languages sheet asks; without it the row is left out.
    void setLanguageSupport(AILanguageSupportService* service) { m_languageSupport = service; }

    HUDWindowManager& library() { return *m_library; }

    // --- Commands ------------------------------------------------------
    // Settings: made key and activated directly (also the settings hot key).
    void openSettings();
    // Shows the library window (made on first use) without ordering others.
    void showLibrary();
    // The library command (tray "Open library", the library hot key): shows
    // the library, brings every window of the application forward, and
    // activates the last used window when it is still showing, else the
    // newest other visible window, else the library. Never hides anything.
    void toggleLibrary();
    // The hide-library hot key: hides the library window if it is showing.
    void hideLibrary();
    void openStatistics();
    void openBackups();
    void openAbout();
    // The tags window (the sidebar's show-all-tags button).
    void openTags();

    // --- Windows, once made (null before) --------------------------------
    SecondaryWindow* statisticsWindow() const { return m_statistics; }
    SecondaryWindow* backupWindow() const { return m_backups; }
    SecondaryWindow* aboutWindow() const { return m_about; }
    SettingsWindow* settingsWindow() const { return m_settings; }
    // Null while the tags window is closed.
    AllTagsWindow* allTagsWindow() const { return m_allTags; }

signals:
    // A tag was chosen in the tags window; the library window selects it.
    void allTagsDidSelectTag(const QString& tag);

private:
    SecondaryWindow* makeWindow(const QString& titleKey, int width, int height, bool resizable,
        int minWidth = 0, int minHeight = 0);

    void makeLibraryRows();

    QPointer<HotkeyManager> m_hotkeys;
    ModelContext* m_modelContext = nullptr;
    AppModelContainer* m_storeContainer = nullptr;
    AILanguageSupportService* m_languageSupport = nullptr;
    HUDWindowManager* m_library = nullptr;
    HotkeyRecordingMonitor* m_recordingMonitor = nullptr;
    QPointer<SecondaryWindow> m_statistics;
    QPointer<SecondaryWindow> m_backups;
    QPointer<SecondaryWindow> m_about;
    QPointer<SettingsWindow> m_settings;
    QPointer<AllTagsWindow> m_allTags;
    std::unique_ptr<LibraryRowsSource> m_libraryRows;
};

} // namespace kestrum
