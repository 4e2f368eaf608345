/*
 * Keeps the parsed desktop entries of a list of folders in memory and searches them one by one.
 * Both lookups call refreshIfChanged() first, which compares the folders and their modification
 * times with those of the last scan and calls rebuild() when they differ. The order of m_entries,
 * by folder and then by sorted path, settles which of several matches is returned. Lookups can
 * replace the whole list, and no lock guards it, so calls must not overlap.
 */
#include "DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <functional>

namespace kestrum {

// The folder list stays empty until the first lookup asks for the standard locations.
DesktopEntryIndex::DesktopEntryIndex()
    : m_standardDirectories(true)
{
}

DesktopEntryIndex::DesktopEntryIndex(QStringList directories)
    : m_directories(std::move(directories))
{
}

QList<QDateTime> DesktopEntryIndex::directoryStamps() const
{
    QList<QDateTime> stamps;
    // A folder's time moves when a file directly in it is added, removed or renamed. A missing
    // folder gives an invalid time, so its later appearance counts as a change.
    for (const QString& dir : m_directories)
        stamps << QFileInfo(dir).lastModified();
    return stamps;
}

void DesktopEntryIndex::refreshIfChanged()
{
    // Asked anew on each lookup, while folders handed to the other constructor stay fixed.
    if (m_standardDirectories) {
        const QStringList now = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
        if (now != m_directories) {
            m_directories = now;
            m_built = false;
        }
    }
    const QList<QDateTime> stamps = directoryStamps();
    if (!m_built || stamps != m_stamps) {
        // These stamps were taken before the scan, so a folder that changes during it differs at
        // the next lookup and is scanned again.
        m_stamps = stamps;
        rebuild();
    }
}

void DesktopEntryIndex::rebuild()
{
    m_entries.clear();
    m_built = true;
    const QString locale = QLocale::system().name();
    QSet<QString> seen;
    int files = 0;
    for (const QString& dirPath : std::as_const(m_directories)) {
        const QDir dir(dirPath);
        if (!dir.exists())
            continue;
        // Subfolders are part of the id; symbolic links to folders are not
        // followed, so a loop cannot keep the scan going.
        QDirIterator it(dirPath, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        QStringList paths;
        // The cap spans all folders: with 7900 files already counted, this one may add 100.
        while (it.hasNext() && files + paths.size() < maxFiles)
            paths << it.next();
        // The iterator promises no order, and sorting makes the choice between equally good
        // matches repeatable.
        paths.sort();
        for (const QString& path : std::as_const(paths)) {
            ++files;
            const QString relative = dir.relativeFilePath(path);
            // `tools/paint.desktop` below the folder gives the id `tools-paint`.
            QString id = relative.left(relative.size() - qsizetype(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            // Marked before the file is read, so an entry that turns out hidden, too large or
            // unreadable still masks the same id in later folders. That is how a user's own Hidden
            // copy removes a system entry.
            seen.insert(id);
            const QFileInfo info(path);
            if (!info.isFile() || info.size() > maxFileBytes)
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // The limit applies again here because the file may have grown since its size was
            // checked.
            const QByteArray content = file.read(maxFileBytes);
            if (std::optional<DesktopEntry> entry = DesktopEntry::parse(content, id, locale))
                m_entries << *entry;
        }
        if (files >= maxFiles)
            break;
    }
}

std::optional<DesktopEntry> DesktopEntryIndex::findForWindowClass(const QString& instance, const QString& windowClass)
{
    if (instance.isEmpty() && windowClass.isEmpty())
        return std::nullopt;
    refreshIfChanged();

    const QStringList names{windowClass, instance};
    auto equalsAny = [&](const QString& value, Qt::CaseSensitivity cs) {
        // Entries without a StartupWMClass or program have an empty value, which must not count as
        // a match.
        if (value.isEmpty())
            return false;
        for (const QString& n : names) {
            if (!n.isEmpty() && value.compare(n, cs) == 0)
                return true;
        }
        return false;
    };

    using Rule = std::function<bool(const DesktopEntry&)>;
    // Ordered from strongest to weakest. The lambdas hold references to locals, so the list must
    // not outlive this call.
    const QList<Rule> rules{
        [&](const DesktopEntry& e) { return equalsAny(e.startupWmClass, Qt::CaseSensitive); },
        [&](const DesktopEntry& e) { return equalsAny(e.startupWmClass, Qt::CaseInsensitive); },
        [&](const DesktopEntry& e) {
            // The last part of the id counts as well, so "texteditor" finds
            // "org.gnome.TextEditor".
            return equalsAny(e.id, Qt::CaseInsensitive)
                || equalsAny(e.id.section(QLatin1Char('.'), -1), Qt::CaseInsensitive);
        },
        [&](const DesktopEntry& e) { return equalsAny(e.program, Qt::CaseInsensitive); },
    };
    // Rules form the outer loop: a strong match late in the list beats a weak match near its
    // start.
    for (const Rule& rule : rules) {
        for (const DesktopEntry& entry : std::as_const(m_entries)) {
            if (rule(entry))
                return entry;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntryIndex::findById(const QString& id)
{
    if (id.isEmpty())
        return std::nullopt;
    refreshIfChanged();
    for (const DesktopEntry& entry : std::as_const(m_entries)) {
        // Compared with case, unlike the id rule of findForWindowClass().
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

} // namespace kestrum
