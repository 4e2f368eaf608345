/*
 * Stores prompt texts and images as files in one folder, with a memory cache for each kind. Paths
 * given by callers pass through confine(), which turns accepted ones into a single spelling that
 * serves as file path and cache key. Writes and deletes hold m_swapLock for reading, so they can
 * overlap each other but not a LibrarySwap. m_mutex guards only the two caches and is not held
 * during disk access or decoding.
 */
#include "FileStorageManager.h"

#include "DataLocations.h"
#include "OpenFolder.h"
#include "PrivateFiles.h"
#include "PromptFileNames.h"
#include "PromptImageEncoder.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QStringDecoder>

namespace kestrum {
namespace {

// QCache counts cost in whole units; kibibytes keep the numbers in range.
qsizetype kib(qint64 bytes)
{
    // Rounds up, so anything that is not empty costs at least 1: 1 byte gives 1, 1024 give 1, 1025
    // give 2.
    return qsizetype((bytes + 1023) / 1024);
}

template <typename T>
std::optional<T> lookUp(QMutex& mutex, const QCache<QString, T>& cache, const QString& key)
{
    // The value is copied under the lock because another thread's insert may evict and delete the
    // cached object right after. QString and QImage share their data, so the copy is cheap.
    QMutexLocker lock(&mutex);
    if (const T* cached = cache.object(key))
        return *cached;
    return std::nullopt;
}

} // namespace

FileStorageManager::LibrarySwap::LibrarySwap(FileStorageManager& files)
    : m_files(files)
{
    m_files.m_swapLock.lockForWrite();
}

FileStorageManager::LibrarySwap::LibrarySwap(FileStorageManager& files, int timeoutMs)
    : m_files(files)
    , m_held(files.m_swapLock.tryLockForWrite(timeoutMs))
{
}

FileStorageManager::LibrarySwap::~LibrarySwap()
{
    if (m_held)
        m_files.m_swapLock.unlock();
}

FileStorageManager::WriteAccess::WriteAccess(FileStorageManager& files)
    : m_files(files)
{
    // The lock is recursive, so a thread that holds a WriteAccess across several steps can call
    // saveText() or deleteFiles(), which take another. Read and write do not mix within a thread:
    // taking a LibrarySwap while holding a WriteAccess, or the reverse, would block forever.
    m_files.m_swapLock.lockForRead();
}

FileStorageManager::WriteAccess::~WriteAccess()
{
    m_files.m_swapLock.unlock();
}

FileStorageManager& FileStorageManager::shared()
{
    static FileStorageManager instance(DataLocations::dataFolder());
    return instance;
}

FileStorageManager::FileStorageManager(const QString& baseDirectory)
    : m_base(QDir::cleanPath(QFileInfo(baseDirectory).absoluteFilePath()))
    , m_textCache(kib(textCacheLimitBytes))
    , m_imageCache(kib(imageCacheLimitBytes))
{
    ensureFolder();
}

bool FileStorageManager::ensureFolder() const
{
    return PrivateFiles::ensureDirectory(m_base);
}

QString FileStorageManager::textFilePath(const QUuid& id) const
{
    return m_base + QLatin1Char('/') + PromptFileNames::text(id);
}

QString FileStorageManager::imageFilePath(const QUuid& id) const
{
    return m_base + QLatin1Char('/') + PromptFileNames::image(id);
}

QString FileStorageManager::versionFilePath(const QUuid& id, qint64 versionNumber) const
{
    return m_base + QLatin1Char('/') + PromptFileNames::version(id, versionNumber);
}

std::optional<QString> FileStorageManager::confinedPath(const QString& path) const
{
    return confine(path, true);
}

std::optional<QString> FileStorageManager::confinedPathInFolder(const QString& path) const
{
    return confine(path, false);
}

bool FileStorageManager::hasFolder() const
{
    return QFileInfo(m_base).isDir();
}

std::optional<QString> FileStorageManager::confine(const QString& path, bool checkFolder) const
{
    // A relative path would depend on the working directory of the process.
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    // Folds "." and ".." before the path is split, so the name and folder tested below are the
    // ones really meant.
    const QFileInfo info(QDir::cleanPath(path));
    const QString name = info.fileName();
    if (!PromptFileNames::isPromptFileName(name))
        return std::nullopt;
    // Paths as this manager hands them out name the folder as it is spelled
    // here; resolving both spellings (a dozen system calls) is only needed
    // for other ones. Readers such as the duplicate test call this for
    // every prompt of the library.
    const QString key = m_base + QLatin1Char('/') + name;
    if (info.path() == m_base)
        return !checkFolder || QFileInfo::exists(m_base) ? std::optional<QString>(key) : std::nullopt;
    // canonicalFilePath() is empty for a folder that does not exist. The explicit test keeps two
    // missing folders from comparing as equal.
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    if (folder.isEmpty() || folder != QFileInfo(m_base).canonicalFilePath())
        return std::nullopt;
    // Built on m_base even when the path came in through a symbolic link, so one file has one
    // cache entry whatever spelling was used.
    return key;
}

QString FileStorageManager::storedForm(QString text)
{
    // CRLF has to go first: "a\r\nb\rc" becomes "a\nb\nc", whereas replacing single CRs first
    // would turn the CRLF into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

std::optional<QString> FileStorageManager::writeText(const QString& path, const QString& text)
{
    const QString normalized = storedForm(text);
    // Taken before the folder is checked and held until the cache is updated, so a swap cannot
    // fall between these steps.
    WriteAccess access(*this);
    if (!ensureFolder() || !PrivateFiles::writeAtomically(path, normalized.toUtf8()))
        return std::nullopt;
    // Cached only once the file is written, and in the normalized form, so a cached read gives the
    // same line ends as one from disk.
    cacheText(path, normalized);
    return path;
}

std::optional<QString> FileStorageManager::saveText(const QString& text, const QUuid& id)
{
    if (id.isNull())
        return std::nullopt;
    return writeText(textFilePath(id), text);
}

std::optional<QString> FileStorageManager::saveVersionText(const QString& text, const QUuid& id,
                                                           qint64 versionNumber)
{
    if (id.isNull())
        return std::nullopt;
    return writeText(versionFilePath(id, versionNumber), text);
}

std::optional<QString> FileStorageManager::loadText(const QString& path)
{
    return readTextFile(path, true);
}

std::optional<QString> FileStorageManager::readText(const QString& path)
{
    return readTextFile(path, false);
}

std::unique_ptr<OpenFolder> FileStorageManager::openFolder() const
{
    return std::make_unique<OpenFolder>(m_base);
}

std::optional<QString> FileStorageManager::readText(const QString& path, const OpenFolder& folder, QByteArray& buffer)
{
    return readTextFile(path, false, &folder, &buffer);
}

std::optional<QString> FileStorageManager::readTextFile(const QString& path, bool keep, const OpenFolder* folder,
                                                        QByteArray* buffer)
{
    // An open folder shows that it exists.
    const std::optional<QString> key = confine(path, !folder);
    if (!key)
        return std::nullopt;
    // Applies to readText() as well: `keep` only decides whether a text read from disk is added.
    // On a hit the caller's buffer is left as it was.
    if (std::optional<QString> cached = lookUp(m_mutex, m_textCache, *key))
        return cached;

    QByteArray read;
    if (folder) {
        // OpenFolder takes the bare file name: with m_base "/d/Data" (7 characters) the name
        // starts at index 8. `buffer` must not be null when a folder is given.
        if (!folder->read(key->mid(m_base.size() + 1), *buffer))
            return std::nullopt;
    } else {
        std::optional<QByteArray> bytes = PrivateFiles::readRegularFile(*key);
        if (!bytes)
            return std::nullopt;
        read = std::move(*bytes);
        // Points at the local bytes, so both ways of reading share the decoding below.
        buffer = &read;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*buffer);
    // Without this test a text with replacement characters could be cached and later saved over
    // the file.
    if (decoder.hasError())
        return std::nullopt;
    if (keep)
        cacheText(*key, text);
    return text;
}

std::optional<QString> FileStorageManager::saveImage(const QImage& image, const QUuid& id)
{
    if (id.isNull())
        return std::nullopt;
    // Scaling and encoding come before the WriteAccess, so a waiting restore is held up only by
    // the file write.
    const std::optional<QImage> optimized = PromptImageEncoder::optimizeImage(image);
    if (!optimized)
        return std::nullopt;
    const std::optional<QByteArray> jpeg = PromptImageEncoder::jpegData(*optimized);
    if (!jpeg)
        return std::nullopt;
    const QString path = imageFilePath(id);
    WriteAccess access(*this);
    if (!ensureFolder() || !PrivateFiles::writeAtomically(path, *jpeg))
        return std::nullopt;
    // The new image is not cached in its place: JPEG loses detail, and the next loadImage() should
    // show what the file holds.
    removeCachedImage(path);
    return path;
}

std::optional<QImage> FileStorageManager::loadImage(const QString& path)
{
    const std::optional<QString> key = confinedPath(path);
    if (!key)
        return std::nullopt;
    if (std::optional<QImage> cached = lookUp(m_mutex, m_imageCache, *key))
        return cached;

    std::optional<QByteArray> bytes = PrivateFiles::readRegularFile(*key);
    if (!bytes)
        return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    QMutexLocker lock(&m_mutex);
    // Another thread may have loaded it meanwhile: hand out the cached one.
    if (const QImage* cached = m_imageCache.object(*key))
        return *cached;
    // The cache owns the new object and deletes it at once if its cost exceeds the whole limit
    // (262144 KiB). That is why the local image is returned and not the cached one.
    m_imageCache.insert(*key, new QImage(image), kib(image.sizeInBytes()));
    return image;
}

void FileStorageManager::deleteFiles(const QUuid& id)
{
    if (id.isNull())
        return;
    WriteAccess access(*this);
    const QString text = textFilePath(id);
    const QString image = imageFilePath(id);
    QFile::remove(text);
    QFile::remove(image);
    // Dropped after the file is removed, so an entry cached by a reader just before the removal
    // goes too.
    removeCachedText(text);
    removeCachedImage(image);

    const QString prefix = PromptFileNames::versionPrefix(id);
    // No FollowSymlinks: a linked folder must not take the deletion elsewhere.
    QDirIterator it(m_base, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.fileName().startsWith(prefix) || info.suffix() != QLatin1String("txt"))
            continue;
        QFile::remove(info.filePath());
        // For a file in a subfolder confinedPath() gives nothing, and the call then simply finds
        // no entry.
        removeCachedText(info.filePath());
    }
}

void FileStorageManager::deleteFiles(const QList<QUuid>& ids)
{
    WriteAccess access(*this);
    QSet<QString> prefixes;
    for (const QUuid& id : ids) {
        if (id.isNull())
            continue;
        const QString text = textFilePath(id);
        const QString image = imageFilePath(id);
        QFile::remove(text);
        QFile::remove(image);
        removeCachedText(text);
        removeCachedImage(image);
        prefixes.insert(PromptFileNames::versionPrefix(id));
    }
    // Skips the folder walk for a list that is empty or holds only null ids, and keeps
    // constFirst() below from being called on an empty list.
    if (prefixes.isEmpty())
        return;
    // Relies on all version prefixes having the same length, so each file needs one set lookup
    // instead of a comparison with every id. The first id may be null, as only the length is used.
    const qsizetype prefixLength = PromptFileNames::versionPrefix(ids.constFirst()).size();
    // No FollowSymlinks: a linked folder must not take the deletion elsewhere.
    QDirIterator it(m_base, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = info.fileName();
        if (!prefixes.contains(name.left(prefixLength)) || info.suffix() != QLatin1String("txt"))
            continue;
        QFile::remove(info.filePath());
        removeCachedText(info.filePath());
    }
}

std::optional<QString> FileStorageManager::cachedText(const QString& path) const
{
    const std::optional<QString> key = confinedPath(path);
    if (!key)
        return std::nullopt;
    // A miss stays a miss; the file is not read here.
    return lookUp(m_mutex, m_textCache, *key);
}

void FileStorageManager::insertCachedText(const QString& path, const QString& text)
{
    if (const std::optional<QString> key = confinedPath(path))
        cacheText(*key, text);
}

void FileStorageManager::cacheText(const QString& key, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    // The cost counts UTF-16 units of two bytes: 1000 characters are 2000 bytes, so 2 KiB. An
    // existing entry for the key is replaced.
    m_textCache.insert(key, new QString(text), kib(text.size() * qint64(sizeof(QChar))));
}

void FileStorageManager::removeCachedText(const QString& path)
{
    // Resolved before locking, since it may touch the disk and other threads wait on the mutex.
    const std::optional<QString> key = confinedPath(path);
    QMutexLocker lock(&m_mutex);
    // confinedPath() also gives nothing when the data folder itself is gone; the path as given
    // then still finds the entry if it is in this manager's spelling.
    m_textCache.remove(key.value_or(path));
}

void FileStorageManager::removeCachedImage(const QString& path)
{
    const std::optional<QString> key = confinedPath(path);
    QMutexLocker lock(&m_mutex);
    m_imageCache.remove(key.value_or(path));
}

} // namespace kestrum
