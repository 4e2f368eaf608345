#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace kestrum {

class SettingsFileWriter;

// The application's persistent preferences: an INI file under
// $XDG_CONFIG_HOME/Kestrum/Kestrum.conf. QSettings tells nobody about changes,
// so every write goes through here and announces the keys it changed.
// Reads and writes are served from memory; the file is written behind them,
// in order, on a thread of its own. Safe to use from any thread; `changed`
// is emitted on the writing thread.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The process-wide instance, created on first use at the standard location.
    static UserDefaults& shared();
    static QString defaultFilePath();

    QString filePath() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& defaultValue = {}) const;
    QString string(const QString& key, const QString& defaultValue = {}) const;
    bool boolean(const QString& key, bool defaultValue = false) const;
    qint64 integer(const QString& key, qint64 defaultValue = 0) const;
    // Raw bytes (the JSON maps are stored this way); empty when absent.
    QByteArray data(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    // Several keys at once, announced in one `changed`.
    void setValues(const QVariantMap& values);
    void remove(const QString& key);
    void clear();
    // Returns once every change made so far is in the file.
    void sync();

signals:
    void changed(const QStringList& keys);

private:
    const QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    std::shared_ptr<SettingsFileWriter> m_writer;
};

} // namespace kestrum
