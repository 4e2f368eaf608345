#pragma once

#include "BackupDocumentWriter.h"
#include "core/store/PromptItem.h"

#include <QBuffer>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QString>
#include <QThreadPool>

namespace kestrum {

class FileStorageManager;
class OpenFolder;

// What a restore reads back: longer strings or a longer document would make
// a backup that its own restore refuses.
struct BackupDocumentLimits {
    qint64 maxStringBytes = -1; // UTF-8 bytes of one string; < 0: none
    qint64 maxBytes = -1;       // the whole document; < 0: none
};

// data.json made while the archive is written, never whole on disk or in
// memory: the items are printed a batch at a time on two threads of its
// own (texts read through the data folder opened once) while the batch
// before is handed out, so at most two batches are held whatever the size
// of the library. `prompts`, `files` and `folder` outlive it.
class BackupDocumentStream {
public:
    using Limits = BackupDocumentLimits;

    BackupDocumentStream(const QList<PromptItem>& prompts, FileStorageManager& files, const OpenFolder& folder,
                         const QMap<QString, QString>& categoryColors, const QDateTime& createdAt,
                         Limits limits = {});
    ~BackupDocumentStream();
    BackupDocumentStream(const BackupDocumentStream&) = delete;
    BackupDocumentStream& operator=(const BackupDocumentStream&) = delete;

    // Up to `maxSize` next bytes of the document into `data`: how many, 0
    // at its end, -1 when it could not be made.
    qint64 read(char* data, qint64 maxSize);
    // Whether read() failed because the document went beyond its limits.
    bool exceededLimits() const { return m_exceeded; }
    // The bytes of the document made so far.
    qint64 size() const { return m_size; }

    // Whether every string of the item fits `maxStringBytes` as UTF-8.
    static bool fits(const BackupItemPayload& item, qint64 maxStringBytes);

private:
    bool refill();
    QFuture<QByteArray> encodeBatch(qsizetype first);

    const QList<PromptItem>& m_prompts;
    FileStorageManager& m_files;
    const OpenFolder& m_folder;
    const QMap<QString, QString> m_categoryColors;
    const QDateTime m_createdAt;
    QByteArray m_pending;
    qsizetype m_position = 0;
    QBuffer m_buffer;
    BackupDocumentWriter m_document;
    bool m_begun = false;
    bool m_finished = false;
    qsizetype m_first = 0; // the first prompt of m_next
    QThreadPool m_pool;
    QFuture<QByteArray> m_next;
    Limits m_limits;
    bool m_exceeded = false;
    qint64 m_size = 0;
};

} // namespace kestrum
