#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrum {

// The few fields of an application's .desktop file that name it. The file is
// outside input: it is parsed as text, never executed, and only its
// [Desktop Entry] group is read.
struct DesktopEntry {
    // The desktop-file id: the path below the applications folder with "/"
    // turned into "-", without ".desktop" ("org.gnome.TextEditor").
    QString id;
    // Name in the given locale when the file has it, else the plain Name.
    QString name;
    QString startupWmClass;
    // The file name of the program Exec starts ("gnome-terminal").
    QString program;
    // The Icon value as written: a theme name or an absolute file.
    QString icon;

    // Nothing when the text is not an application entry with a name, or the
    // entry is Hidden (deleted). `locale` is like "de_DE" or "pt_BR".
    static std::optional<DesktopEntry> parse(const QByteArray& content, const QString& id, const QString& locale);
};

} // namespace kestrum
