#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace kestrum {

// The folded-text hash of each text file of the data folder together with
// the stamp the file had when it was read, so that a full read of the
// library reads only the files that changed since. Kept between launches in
// a file of the application's cache folder. Plain data, one thread at a time.
class FoldedTextCache {
public:
    // The hash a file had when its stamp was `stamp`: an empty inner value
    // means the file could not be read as text then. Nothing when the file
    // is unknown or its stamp differs.
    std::optional<std::optional<quint64>> find(const QString& fileName, const FileStamp& stamp) const;
    void insert(const QString& fileName, const FileStamp& stamp, std::optional<quint64> hash);
    qsizetype size() const { return m_files.size(); }

    // The cache file for the data folder at `dataFolder`, in
    // $XDG_CACHE_HOME/Kestrum.
    static QString pathFor(const QString& dataFolder);
    // An unreadable, foreign or damaged file reads as an empty cache.
    static FoldedTextCache load(const QString& path);
    // Written whole to a temporary file and renamed over the old one.
    bool save(const QString& path) const;

    QByteArray serialized() const;
    static std::optional<FoldedTextCache> parse(const QByteArray& bytes);

private:
    struct Known {
        FileStamp stamp;
        std::optional<quint64> hash;
    };
    QHash<QString, Known> m_files;
};

} // namespace kestrum
