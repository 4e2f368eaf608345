#pragma once

#include "platform/xdg/DesktopEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// The installed applications' desktop entries, found in the applications
// folders of $XDG_DATA_HOME and $XDG_DATA_DIRS (earlier folders win for the
// same id). Built on first use and again when a folder changes. Entries are
// matched by content: nothing read from a window ever becomes a path.
class DesktopEntryIndex {
public:
    // The standard applications folders.
    DesktopEntryIndex();
    explicit DesktopEntryIndex(QStringList directories);

    // The entry of a window with this WM_CLASS (instance, class): by
    // StartupWMClass, then by desktop-file id, then by the program it starts.
    std::optional<DesktopEntry> findForWindowClass(const QString& instance, const QString& windowClass);
    // The entry with exactly this desktop-file id, among those indexed.
    std::optional<DesktopEntry> findById(const QString& id);

    // Caps on what is read: files larger than this are skipped...
    static constexpr qint64 maxFileBytes = 256 * 1024;
    // ...and no more files than this are read in all.
    static constexpr int maxFiles = 8000;

private:
    void refreshIfChanged();
    void rebuild();
    QList<QDateTime> directoryStamps() const;

    QStringList m_directories;
    bool m_standardDirectories = false;
    QList<QDateTime> m_stamps;
    QList<DesktopEntry> m_entries;
    bool m_built = false;
};

} // namespace kestrum
