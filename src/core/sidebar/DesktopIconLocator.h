#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace kestrum {

// Turns the Icon value of an application's desktop entry into an icon. The
// entry and the identifier that found it come from other programs, so
// nothing here builds a path from them: a theme name goes to the icon theme,
// and an absolute file is used only when it lies inside one of the XDG data
// folders and decodes within a size limit.
class DesktopIconLocator {
public:
    // `dataDirs`: the folders an icon file may come from; empty means the
    // standard XDG data folders ($XDG_DATA_HOME and $XDG_DATA_DIRS).
    explicit DesktopIconLocator(QStringList dataDirs = {});

    // A desktop-file id we accept: letters, digits, ".", "_" and "-", not
    // starting with "." and without "..".
    static bool isValidIdentifier(const QString& id);
    // An icon-theme name we accept (the same characters plus "+").
    static bool isValidThemeName(const QString& name);

    // Whether `path` (absolute) resolves to a file inside the data folders.
    bool isInsideDataDirs(const QString& path) const;

    // Null when the value names nothing usable.
    QIcon icon(const QString& iconValue, int side) const;

    static constexpr qint64 maxIconFileBytes = 4 * 1024 * 1024;

private:
    QStringList m_dataDirs;
};

} // namespace kestrum
