#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrum {

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

UserDefaults::~UserDefaults()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
}

QString UserDefaults::defaultFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("Kestrum/Kestrum.conf"));
}

UserDefaults& UserDefaults::shared()
{
    static UserDefaults* instance = new UserDefaults(defaultFilePath());
    return *instance;
}

QString UserDefaults::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

QVariant UserDefaults::value(const QString& key, const QVariant& defaultValue) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key, defaultValue);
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
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (m_settings->contains(it.key()) && m_settings->value(it.key()) == it.value())
                continue;
            m_settings->setValue(it.key(), it.value());
            changedKeys << it.key();
        }
        if (!changedKeys.isEmpty())
            m_settings->sync();
    }
    if (!changedKeys.isEmpty())
        emit changed(changedKeys);
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_settings->contains(key))
            return;
        m_settings->remove(key);
        m_settings->sync();
    }
    emit changed({key});
}

void UserDefaults::clear()
{
    QStringList keys;
    {
        QMutexLocker lock(&m_mutex);
        keys = m_settings->allKeys();
        m_settings->clear();
        m_settings->sync();
    }
    if (!keys.isEmpty())
        emit changed(keys);
}

void UserDefaults::sync()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
}

} // namespace kestrum
