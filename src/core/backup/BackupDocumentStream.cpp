#include "BackupDocumentStream.h"

#include "BackupWriter.h"
#include "core/store/FileStorageManager.h"

#include <QLoggingCategory>
#include <QtConcurrent>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

Q_LOGGING_CATEGORY(lcBackupDocument, "kestrum.backup.document")

namespace kestrum {
namespace {

constexpr qsizetype kBatch = 1024;

bool fitsBytes(const QString& text, qint64 maxBytes)
{
    // A UTF-16 unit is at most three bytes of UTF-8; only long texts are counted.
    if (qint64(text.size()) * 3 <= maxBytes)
        return true;
    return qint64(text.toUtf8().size()) <= maxBytes;
}

} // namespace

bool BackupDocumentStream::fits(const BackupItemPayload& item, qint64 maxStringBytes)
{
    if (maxStringBytes < 0)
        return true;
    auto ok = [maxStringBytes](const QString& text) { return fitsBytes(text, maxStringBytes); };
    if (!ok(item.title) || !ok(item.category) || !ok(item.sourceApp) || !ok(item.captureTypeRaw)
        || !ok(item.sourceBundleIdentifier.value_or(QString())) || !ok(item.text.value_or(QString()))
        || !ok(item.imageFileName.value_or(QString())))
        return false;
    if (!std::all_of(item.tags.begin(), item.tags.end(), ok))
        return false;
    for (auto it = item.tagColors.cbegin(); it != item.tagColors.cend(); ++it) {
        if (!ok(it.key()) || !ok(it.value()))
            return false;
    }
    return std::all_of(item.versionsData.begin(), item.versionsData.end(),
                       [&](const VersionPayload& v) { return ok(v.text); });
}

BackupDocumentStream::BackupDocumentStream(const QList<PromptItem>& prompts, FileStorageManager& files,
                                           const OpenFolder& folder, const QMap<QString, QString>& categoryColors,
                                           const QDateTime& createdAt, Limits limits)
    : m_prompts(prompts)
    , m_files(files)
    , m_folder(folder)
    , m_categoryColors(categoryColors)
    , m_createdAt(createdAt)
    , m_buffer(&m_pending)
    , m_document(m_buffer)
    , m_limits(limits)
{
    // Thousands of small text files. Measured: all cores cost about a
    // quarter more CPU than two threads and gain no wall time; one thread
    // costs a tenth more wall time.
    m_pool.setMaxThreadCount(2);
}

BackupDocumentStream::~BackupDocumentStream()
{
    // A batch still running (after a failure) reads through the members.
    m_pool.waitForDone();
}

QFuture<QByteArray> BackupDocumentStream::encodeBatch(qsizetype first)
{
    std::vector<qsizetype> positions(size_t(std::min(kBatch, m_prompts.size() - first)));
    std::iota(positions.begin(), positions.end(), first);
    return QtConcurrent::mapped(&m_pool, std::move(positions), [this](qsizetype i) {
        // One read buffer per thread of the pool, kept while it lives.
        thread_local QByteArray buffer;
        const auto readText = [this](const QString& path) { return m_files.readText(path, m_folder, buffer); };
        const BackupItemPayload item = BackupWriter::payloadOf(m_prompts.at(i), readText);
        // Empty: the item does not fit (a real item is never empty).
        if (!fits(item, m_limits.maxStringBytes))
            return QByteArray();
        return BackupDocumentWriter::itemBytes(item);
    });
}

// The next piece of the document into m_pending: its head, a batch of
// items or its tail.
bool BackupDocumentStream::refill()
{
    m_buffer.close();
    m_position = 0;
    if (!m_buffer.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!m_begun) {
        m_begun = true;
        if (!m_prompts.isEmpty())
            m_next = encodeBatch(0);
        return m_document.begin(m_createdAt, m_categoryColors);
    }
    if (m_first < m_prompts.size()) {
        QFuture<QByteArray> current = m_next;
        current.waitForFinished();
        if (m_first + kBatch < m_prompts.size())
            m_next = encodeBatch(m_first + kBatch);
        m_first += kBatch;
        const QList<QByteArray> encoded = current.results();
        if (std::any_of(encoded.begin(), encoded.end(), [](const QByteArray& item) { return item.isEmpty(); })) {
            m_exceeded = true;
            return false;
        }
        return std::all_of(encoded.begin(), encoded.end(),
                           [this](const QByteArray& item) { return m_document.append(item); });
    }
    m_finished = true;
    return m_document.finish();
}

qint64 BackupDocumentStream::read(char* data, qint64 maxSize)
{
    qint64 copied = 0;
    while (copied < maxSize) {
        if (m_position == m_pending.size()) {
            if (m_finished)
                break;
            if (!refill()) {
                qCWarning(lcBackupDocument) << (m_exceeded ? "data.json would be too large to restore"
                                                           : "cannot write data.json");
                return -1;
            }
            m_size += m_pending.size();
            if (m_limits.maxBytes >= 0 && m_size > m_limits.maxBytes) {
                qCWarning(lcBackupDocument) << "data.json would be too large to restore";
                m_exceeded = true;
                return -1;
            }
            continue;
        }
        const qint64 n = std::min<qint64>(maxSize - copied, m_pending.size() - m_position);
        std::memcpy(data + copied, m_pending.constData() + m_position, size_t(n));
        m_position += n;
        copied += n;
    }
    return copied;
}

} // namespace kestrum
