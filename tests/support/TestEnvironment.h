#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kestrum::test {

// Points XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME at fresh folders
// inside a temporary directory, so no test reads or writes the user's files.
// The previous values come back when the object is destroyed.
class ScopedXdgDirs {
public:
    ScopedXdgDirs();
    ~ScopedXdgDirs();
    ScopedXdgDirs(const ScopedXdgDirs&) = delete;
    ScopedXdgDirs& operator=(const ScopedXdgDirs&) = delete;

    QString root() const;
    QString dataHome() const;
    QString configHome() const;
    QString cacheHome() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData, m_oldConfig, m_oldCache;
    bool m_hadData, m_hadConfig, m_hadCache;
};

// Path of a file under tests/data.
QString testDataPath(const QString& relative);

} // namespace kestrum::test
