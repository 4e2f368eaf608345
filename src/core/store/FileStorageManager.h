#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace kestrum {

class OpenFolder;

// Owner of the flat data folder ($XDG_DATA_HOME/Kestrum/Data, mode 0700) that
// holds each prompt's text, image and version texts, named after the prompt's
// UUID (PromptFileNames); files are written atomically with mode 0600.
//
// Records keep the absolute paths these functions return. A path handed back
// in is used only when it names a prompt file directly inside the data
// folder (after resolving symbolic links); anything else reads as absent, so
// a stored path can never make the store read or write elsewhere.
//
// Texts and images read or written are kept in memory caches keyed by path,
// with a cap on their size. Writing or deleting a file drops its entries, so
// nothing stale is ever served for a path this manager changed. Every
// function is safe to call from any thread; writes and deletes belong to the
// main thread, except the first write of a new prompt's files, whose paths
// nobody else knows yet. Nothing is reported outwards: failures give an
// absent result.
class FileStorageManager {
public:
    static constexpr qint64 textCacheLimitBytes = 64ll * 1024 * 1024;

    // Held by a restore while it moves the library's files (until its
    // commit, or until the files are back): waits for the writes under way,
    // and writes that come meanwhile wait for it.
    class LibrarySwap {
    public:
        explicit LibrarySwap(FileStorageManager& files);
        // Waits at most `timeoutMs`; held() says whether it got the lock.
        LibrarySwap(FileStorageManager& files, int timeoutMs);
        ~LibrarySwap();
        LibrarySwap(const LibrarySwap&) = delete;
        LibrarySwap& operator=(const LibrarySwap&) = delete;
        bool held() const { return m_held; }

    private:
        FileStorageManager& m_files;
        bool m_held = true;
    };

    // Held by a change to prompt files: every write and delete below takes
    // one. A change in several steps (a prompt's file, then its record, or
    // the record, then its files) holds one across them, so a restore never
    // swaps the library between its steps; it then reads the store only
    // once it holds this. Waits while a restore swaps files.
    class WriteAccess {
    public:
        explicit WriteAccess(FileStorageManager& files);
        ~WriteAccess();
        WriteAccess(const WriteAccess&) = delete;
        WriteAccess& operator=(const WriteAccess&) = delete;

    private:
        FileStorageManager& m_files;
    };
    static constexpr qint64 imageCacheLimitBytes = 256ll * 1024 * 1024;

    // The one instance, over DataLocations::dataFolder(); made on first use.
    static FileStorageManager& shared();
    // An instance over another folder (tests). The folder is created if
    // missing; a failure is ignored and later writes then fail.
    explicit FileStorageManager(const QString& baseDirectory);
    FileStorageManager(const FileStorageManager&) = delete;
    FileStorageManager& operator=(const FileStorageManager&) = delete;

    QString baseDirectory() const { return m_base; }
    QString textFilePath(const QUuid& id) const;
    QString imageFilePath(const QUuid& id) const;
    QString versionFilePath(const QUuid& id, qint64 versionNumber) const;
    // `path` in the form this manager returns it, when it names a prompt file
    // directly inside the data folder; nothing otherwise.
    std::optional<QString> confinedPath(const QString& path) const;
    // The same, without looking again whether the data folder exists: for a
    // caller that goes through many paths and has just seen it (hasFolder()).
    // A path spelled as this manager hands it out then costs no system call.
    std::optional<QString> confinedPathInFolder(const QString& path) const;
    bool hasFolder() const;

    // The text as a text file keeps it: line ends turned into LF.
    static QString storedForm(QString text);

    // Writes the text in its stored form as <UUID>.txt in UTF-8 and
    // caches it. Returns the absolute path, or nothing when the write failed.
    std::optional<QString> saveText(const QString& text, const QUuid& id);
    // The same for <UUID>_v<N>.txt.
    std::optional<QString> saveVersionText(const QString& text, const QUuid& id, qint64 versionNumber);
    // The cached text for the path, else the file's text when it is valid
    // UTF-8 (then cached). Nothing when the file cannot be read or decoded.
    std::optional<QString> loadText(const QString& path);
    // The same without caching a text read from disk: for readers that go
    // through the whole library once (a backup).
    std::optional<QString> readText(const QString& path);
    // The data folder opened once, for a pass that reads many texts.
    std::unique_ptr<OpenFolder> openFolder() const;
    // readText() through `folder` (from openFolder()), the file read into
    // `buffer`, which the caller keeps from one text to the next.
    std::optional<QString> readText(const QString& path, const OpenFolder& folder, QByteArray& buffer);

    // Shrinks the image to at most 800 on a side and writes it as <UUID>.jpg
    // (JPEG, quality 80). Nothing when the image is empty or has a zero side,
    // or the write failed.
    std::optional<QString> saveImage(const QImage& image, const QUuid& id);
    // The cached image for the path, else the decoded file (then cached, so a
    // second call returns the same shared image). Nothing when it cannot be
    // read or decoded.
    std::optional<QImage> loadImage(const QString& path);

    // Removes <UUID>.txt, <UUID>.jpg and every file below the data folder
    // whose name starts with "<UUID>_v" and ends in ".txt" (symbolic links to
    // folders are not followed), and drops their cache entries. Ignores
    // every failure.
    void deleteFiles(const QUuid& id);
    // The same for many prompts, going through the data folder once.
    void deleteFiles(const QList<QUuid>& ids);

    // The text cache, for readers that index texts themselves. Paths are
    // confined as above; other paths are never cached.
    std::optional<QString> cachedText(const QString& path) const;
    void insertCachedText(const QString& path, const QString& text);
    // For writers of their own (the image editor), after rewriting a file.
    void removeCachedText(const QString& path);
    void removeCachedImage(const QString& path);

private:
    std::optional<QString> readTextFile(const QString& path, bool keep, const OpenFolder* folder = nullptr,
                                        QByteArray* buffer = nullptr);
    std::optional<QString> writeText(const QString& path, const QString& text);
    void cacheText(const QString& key, const QString& text);
    bool ensureFolder() const;
    std::optional<QString> confine(const QString& path, bool checkFolder) const;

    QString m_base;
    mutable QMutex m_mutex;
    // Readers are the writers of prompt files, the one writer a restore's swap.
    QReadWriteLock m_swapLock{QReadWriteLock::Recursive};
    QCache<QString, QString> m_textCache;
    QCache<QString, QImage> m_imageCache;
};

} // namespace kestrum
