#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace kestrum {

// One language's strings: a flat JSON object from key to text, as the data
// files under l10n/data/ hold them. Parsing keeps the file order and notices
// keys written twice, which QJsonDocument would silently collapse.
class L10nStringTable {
public:
    // An empty table with `error` set when the bytes are not one JSON object
    // whose values are all strings.
    static L10nStringTable parse(const QByteArray& json);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Keys in file order, each once.
    const QStringList& keys() const { return m_keys; }
    // Keys that the file holds more than once (the last text wins).
    const QStringList& duplicateKeys() const { return m_duplicates; }
    const QHash<QString, QString>& texts() const { return m_texts; }

    bool contains(const QString& key) const { return m_texts.contains(key); }
    QString value(const QString& key) const { return m_texts.value(key); }

private:
    QStringList m_keys;
    QStringList m_duplicates;
    QHash<QString, QString> m_texts;
    QString m_error;
};

} // namespace kestrum
