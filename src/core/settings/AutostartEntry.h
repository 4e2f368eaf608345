#pragma once

#include <QString>

namespace kestrum {

// Launch at login through the desktop's autostart folder: the file
// $XDG_CONFIG_HOME/autostart/kestrum.desktop. It counts as on while the file
// is a desktop entry the desktop would start (not Hidden=true, not disabled
// with X-GNOME-Autostart-enabled=false).
class AutostartEntry {
public:
    // `filePath` is the entry's file, `executable` the absolute path written
    // into its Exec line.
    AutostartEntry(QString filePath, QString executable);

    // The standard file under XDG_CONFIG_HOME (~/.config when unset).
    static QString defaultFilePath();
    // The entry at defaultFilePath() for the running program.
    static AutostartEntry forRunningProgram();

    // The program an entry starts: `installed` when the running program is
    // that file (also through a link), so that the entry keeps naming the
    // installed place; else the running program's absolute path.
    static QString programToStart(const QString& running, const QString& installed);
    // Where the install rules put the program.
    static QString installedProgram();

    QString filePath() const { return m_filePath; }
    QString executable() const { return m_executable; }

    // Read from the file every time.
    bool isEnabled() const;
    // Writes the entry atomically (mode 0644), replacing whatever file was
    // there. False with the reason in `error` when it cannot be written.
    bool enable(QString* error = nullptr) const;
    // Removes the file; true when it is gone (also when it never existed).
    bool disable(QString* error = nullptr) const;

    // The entry's text for `executable`.
    static QByteArray contents(const QString& executable);
    // `argument` as one quoted Exec argument: reserved characters escaped,
    // then the string-value escaping of backslashes, and "%" doubled.
    static QString quotedExecArgument(const QString& argument);

private:
    QString m_filePath;
    QString m_executable;
};

} // namespace kestrum
