#pragma once

#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrum {

// The text prompts of the library by the hash of their folded stored text
// (DuplicateTextFinder::fold), so that a new text is compared only with the
// few prompts that share its hash. Plain data; the owner keeps it current.
class FoldedTextIndex {
public:
    // One text prompt with a text file. `order` is its place in the store
    // (insertion order); `folded` is absent when its text cannot be read.
    struct Entry {
        QUuid id;
        qint64 order = 0;
        QDateTime createdAt;
        QString path;
        std::optional<quint64> hash;
    };

    static quint64 hashOf(const QString& folded);

    // Makes `entry` what the index knows of its prompt.
    void set(const Entry& entry);
    void remove(const QUuid& id);
    void clear();

    std::optional<Entry> entry(const QUuid& id) const;
    // The prompts whose text lives at `path` (normally one).
    QList<QUuid> idsWithPath(const QString& path) const;
    qsizetype size() const { return m_entries.size(); }

    // The newest prompt whose folded text equals `folded`; of equally new
    // ones the first stored. `foldedTextAt` gives the folded text now at a
    // path, so a hash collision never counts as a match.
    std::optional<QUuid> find(const QString& folded,
                              const std::function<std::optional<QString>(const QString& path)>& foldedTextAt) const;

private:
    // An entry as kept: a text at its usual place (<folder>/<UUID>.txt) keeps
    // only its folder, one copy shared by all of them; a library holds
    // hundreds of thousands.
    struct Kept {
        qint64 order = 0;
        QDateTime createdAt;
        QString folder; // the usual place in this folder, or empty
        QString path;   // any other place
        std::optional<quint64> hash;
    };
    QString pathOf(const QUuid& id, const Kept& kept) const;
    Entry entryOf(const QUuid& id, const Kept& kept) const;

    QHash<QUuid, Kept> m_entries;
    QMultiHash<quint64, QUuid> m_byHash;
    QMultiHash<QString, QUuid> m_byPath; // texts elsewhere than their usual place
    QSet<QString> m_folders;
};

} // namespace kestrum
