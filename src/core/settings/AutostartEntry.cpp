/*
 * Switches launch at login on and off by writing or deleting one desktop entry, and judges the
 * state by parsing that file again. An object holds two strings, the entry's path and the
 * program's path, and no cached status, so changes made by other programs are seen on the next
 * query. For the running program, the path written is chosen first between the installed place and
 * the actual one, then quoted into the Exec line when the entry is enabled. The helper at the top
 * reads just enough of the format to answer isEnabled().
 */
#include "AutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QHash>
#include <optional>

namespace kestrum {

namespace {

// The keys of the [Desktop Entry] group; nothing when the file has no such
// group (not a desktop entry at all).
std::optional<QHash<QString, QString>> desktopEntryGroup(const QByteArray& bytes)
{
    QHash<QString, QString> keys;
    bool inGroup = false;
    bool found = false;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        // Trimming also drops the carriage return of a file with CRLF line ends, which would
        // otherwise make the header and value comparisons fail.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each header decides anew whether the following keys count, so those of a later group
            // such as "[Desktop Action x]" are left out; `found` stays true once the group was
            // seen, even if it is empty.
            inGroup = line == QLatin1String("[Desktop Entry]");
            found = found || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0)
            continue;
        // Splits at the first "=", so "Exec=a --b=c" gives the value "a --b=c". For a repeated key
        // the last line wins.
        keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    if (!found)
        return std::nullopt;
    return keys;
}

} // namespace

AutostartEntry::AutostartEntry(QString filePath, QString executable)
    : m_filePath(std::move(filePath))
    , m_executable(std::move(executable))
{
}

QString AutostartEntry::defaultFilePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory specification tells programs to ignore a relative path here, so it is
    // treated like an unset variable.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/kestrum.desktop");
}

AutostartEntry AutostartEntry::forRunningProgram()
{
    return AutostartEntry(defaultFilePath(), programToStart(QCoreApplication::applicationFilePath(), installedProgram()));
}

QString AutostartEntry::programToStart(const QString& running, const QString& installed)
{
    if (running.isEmpty())
        return QString();
    const QFileInfo runningInfo(running);
    if (!installed.isEmpty() && QDir::isAbsolutePath(installed)) {
        // canonicalFilePath() resolves links and is empty for a file that does not exist; without
        // the emptiness test, two missing files would compare as equal.
        const QString installedTarget = QFileInfo(installed).canonicalFilePath();
        if (!installedTarget.isEmpty() && installedTarget == runningInfo.canonicalFilePath())
            return QDir::cleanPath(installed);
    }
    return QDir::cleanPath(runningInfo.absoluteFilePath());
}

QString AutostartEntry::installedProgram()
{
    return QStringLiteral(KESTRUM_INSTALLED_PROGRAM);
}

bool AutostartEntry::isEnabled() const
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An autostart entry is small; a huge file is not ours to parse.
    const auto group = desktopEntryGroup(file.read(64 * 1024));
    if (!group)
        return false;
    // An absent key yields an empty string, so it matches neither this test nor the next, and the
    // entry counts as on.
    if (group->value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    if (group->value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return false;
    return true;
}

QString AutostartEntry::quotedExecArgument(const QString& argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
    // Two layers of escaping, whose order matters. A "$" becomes "\$" here and "\\$" after the
    // doubling below; a single backslash becomes two, then four. Doubling first would leave the
    // quoting backslashes unescaped at the string level.
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The value is a string first: every backslash is escaped once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A single "%" in Exec starts a field code, so a literal one has to be doubled.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray AutostartEntry::contents(const QString& executable)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Kestrum\n");
    text += QStringLiteral("Exec=") + quotedExecArgument(executable) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartEntry::enable(QString* error) const
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    // A line break cannot be written into a desktop entry's Exec line.
    if (m_executable.isEmpty() || !QDir::isAbsolutePath(m_executable) || m_executable.contains(QLatin1Char('\n'))
        || m_executable.contains(QLatin1Char('\r')))
        return fail(QStringLiteral("The program path cannot be written into an autostart entry"));
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("Cannot create %1").arg(info.absolutePath()));
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // The result needs no check here: QSaveFile remembers a write error, and commit() then fails
    // and leaves the old entry in place.
    file.write(contents(m_executable));
    if (!file.commit())
        return fail(file.errorString());
    // The desktop reads it as the user; nothing in it is secret.
    QFile::setPermissions(m_filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther);
    return true;
}

bool AutostartEntry::disable(QString* error) const
{
    QFile file(m_filePath);
    if (!file.exists())
        return true;
    if (!file.remove()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kestrum
