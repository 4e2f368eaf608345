#include "UserDefaults.h"

#include "SettingsFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kestrum {

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Another holder of the file in this process may still be writing it.
    m_writer = SettingsFileWriter::forFile(filePath);
    m_writer->flush();
    const QSettings file(filePath, QSettings::IniFormat);
    for (const QString& key : file.allKeys())
        m_values.insert(key, file.value(key));
}

UserDefaults::~UserDefaults()
{
    // The writer may outlive this holder; what was changed here is on disk
    // when it is gone.
    m_writer->flush();
}

QString UserDefaults::defaultFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("Kestrum/Kestrum.conf"));
}

UserDefaults& UserDefaults::shared()
{
    static UserDefaults* instance = [] {
        auto* made = new UserDefaults(defaultFilePath());
        // The instance lives until the process ends; what it still has to
        // write goes out before the application object is gone.
        qAddPostRoutine([] { UserDefaults::shared().sync(); });
        return made;
    }();
    return *instance;
}

QString UserDefaults::filePath() const
{
    return m_filePath;
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QVariant UserDefaults::value(const QString& key, const QVariant& defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key, defaultValue);
}

QString UserDefaults::string(const QString& key, const QString& defaultValue) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : defaultValue;
}

bool UserDefaults::boolean(const QString& key, bool defaultValue) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toBool() : defaultValue;
}

qint64 UserDefaults::integer(const QString& key, qint64 defaultValue) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : defaultValue;
}

QByteArray UserDefaults::data(const QString& key) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toByteArray() : QByteArray();
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    setValues({{key, value}});
}

void UserDefaults::setValues(const QVariantMap& values)
{
    QStringList changedKeys;
    {
        QMutexLocker lock(&m_mutex);
        QVariantMap written;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const auto held = m_values.constFind(it.key());
            if (held != m_values.cend() && *held == it.value())
                continue;
            m_values.insert(it.key(), it.value());
            written.insert(it.key(), it.value());
            changedKeys << it.key();
        }
        // Handed over under the lock, so the file sees the changes in the
        // order they were made.
        if (!written.isEmpty())
            m_writer->write(written);
    }
    if (!changedKeys.isEmpty())
        emit changed(changedKeys);
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.remove(key))
            return;
        m_writer->remove(key);
    }
    emit changed({key});
}

void UserDefaults::clear()
{
    QStringList keys;
    {
        QMutexLocker lock(&m_mutex);
        keys = m_values.keys();
        m_values.clear();
        m_writer->clear();
    }
    if (!keys.isEmpty())
        emit changed(keys);
}

void UserDefaults::sync()
{
    m_writer->flush();
}

} // namespace kestrum
