#pragma once

#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace kestrum {

// The text prompts of the library by the hash of their folded stored text
// (DuplicateTextFinder::fold), so that a new text is compared only with the
// few prompts that share its hash. Plain data; the owner keeps it current.
//
// It holds one entry per text prompt of the library, so an entry is kept
// small: no text, and no path when the prompt's text lives where the data
// folder names it (`<folder>/<UUID>.txt`, nearly always).
class FoldedTextIndex {
public:
    // One text prompt with a text file. `order` is its place in the store
    // (insertion order); `hash` is absent when its text cannot be read.
    struct Entry {
        QUuid id;
        qint64 order = 0;
        QDateTime createdAt;
        QString path;
        std::optional<quint64> hash;
    };

    // `folder` is the data folder as the file store spells it (no trailing
    // slash); empty keeps every path.
    explicit FoldedTextIndex(const QString& folder = QString());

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
    struct Stored {
        qint64 order = 0;
        QDateTime createdAt;
        quint64 hash = 0;
        bool hasHash = false;
        bool ownPath = false; // at the folder's own path for the prompt
        QString otherPath; // the path when not
    };
    QString standardPath(const QUuid& id) const;
    QString pathOf(const QUuid& id, const Stored& stored) const;

    QString m_folder;
    QHash<QUuid, Stored> m_entries;
    QMultiHash<quint64, QUuid> m_byHash;
    QMultiHash<QString, QUuid> m_byOtherPath;
};

} // namespace kestrum
