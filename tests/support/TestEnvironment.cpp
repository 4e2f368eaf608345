/*
 * Redirects the XDG base folders to a temporary directory for the lifetime of an object, and
 * resolves test data paths. The constructor saves the old variables before it overwrites them, and
 * the destructor puts them back.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <cstdlib>

namespace kestrum::test {
namespace {

void setEnv(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}

// An unset variable and one set to empty both read as an empty array, so `had` decides between
// unsetting and restoring.
void restoreEnv(const char* name, bool had, const QByteArray& old)
{
    if (had)
        qputenv(name, old);
    else
        qunsetenv(name);
}

} // namespace

ScopedXdgDirs::ScopedXdgDirs()
    : m_oldData(qgetenv("XDG_DATA_HOME"))
    , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_oldCache(qgetenv("XDG_CACHE_HOME"))
    , m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    , m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    , m_hadCache(qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
{
    QDir root(m_dir.path());
    root.mkpath("data");
    root.mkpath("config");
    root.mkpath("cache");
    setEnv("XDG_DATA_HOME", dataHome());
    setEnv("XDG_CONFIG_HOME", configHome());
    setEnv("XDG_CACHE_HOME", cacheHome());
}

ScopedXdgDirs::~ScopedXdgDirs()
{
    // This body runs before the members are destroyed, so the variables stop pointing into the
    // temporary directory before it is removed.
    restoreEnv("XDG_DATA_HOME", m_hadData, m_oldData);
    restoreEnv("XDG_CONFIG_HOME", m_hadConfig, m_oldConfig);
    restoreEnv("XDG_CACHE_HOME", m_hadCache, m_oldCache);
}

QString ScopedXdgDirs::root() const { return m_dir.path(); }
QString ScopedXdgDirs::dataHome() const { return m_dir.filePath("data"); }
QString ScopedXdgDirs::configHome() const { return m_dir.filePath("config"); }
QString ScopedXdgDirs::cacheHome() const { return m_dir.filePath("cache"); }

// The base folder is a string literal fixed at compile time; an absolute `relative` comes back
// unchanged.
QString testDataPath(const QString& relative)
{
    return QDir(QStringLiteral(KESTRUM_TEST_DATA_DIR)).filePath(relative);
}

} // namespace kestrum::test
