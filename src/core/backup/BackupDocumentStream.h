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

// data.json made while the archive is written, never whole on disk or in
// memory: the items are printed a batch at a time on two threads of its
// own (texts read through the data folder opened once) while the batch
// before is handed out, so at most two batches are held whatever the size
// of the library. `prompts`, `files` and `folder` outlive it.
class BackupDocumentStream {
public:
    BackupDocumentStream(const QList<PromptItem>& prompts, FileStorageManager& files, const OpenFolder& folder,
                         const QMap<QString, QString>& categoryColors, const QDateTime& createdAt);
    ~BackupDocumentStream();
    BackupDocumentStream(const BackupDocumentStream&) = delete;
    BackupDocumentStream& operator=(const BackupDocumentStream&) = delete;

    // Up to `maxSize` next bytes of the document into `data`: how many, 0
    // at its end, -1 when it could not be made.
    qint64 read(char* data, qint64 maxSize);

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
};

} // namespace kestrum
