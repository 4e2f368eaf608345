/*
 * Encodes one library twice and expects the same bytes: once as a BackupDocument filled with
 * payloadOf() results and encoded in one go, once through BackupDocumentStream in small reads. The
 * 2100 prompts and their text files are made once, and each run takes a prefix of them, starting
 * with an empty one.
 */
#include "core/backup/BackupDocumentCodec.h"
#include "core/backup/BackupDocumentStream.h"
#include "core/backup/BackupWriter.h"
#include "core/store/FileStorageManager.h"
#include "core/store/OpenFolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

// The streamed document against the whole-document encoder, for libraries
// that end inside the first batch, on a batch's end and in a third batch,
// read in pieces that never line up with an item.
TEST(BackupDocumentStream, StreamsTheWholeDocumentsBytesAcrossBatches)
{
    QTemporaryDir dir;
    FileStorageManager files(dir.filePath("Data"));
    const QDateTime createdAt = QDateTime::fromSecsSinceEpoch(1740820500, Qt::UTC);
    const QMap<QString, QString> colors = {{"writing", "FF9500"}};
    QList<PromptItem> library;
    for (int i = 0; i < 2100; ++i) {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = QStringLiteral("Prompt \"%1\"").arg(i);
        p.category = QStringLiteral("writing");
        p.createdAt = createdAt.addSecs(-i);
        p.tagsStorage = QStringLiteral("web");
        // Every third prompt stays without a text path. The others get one to four repeats of the
        // string, so i = 7 saves it four times over, with a newline and a multi-byte character in
        // each repeat.
        if (i % 3 != 0)
            p.textFilePath = files.saveText(QStringLiteral("text %1\nü").arg(i).repeated(1 + i % 4), p.id);
        library.append(p);
    }
    for (const qsizetype count : {qsizetype(0), qsizetype(1), qsizetype(1024), qsizetype(2048), qsizetype(2100)}) {
        const QList<PromptItem> prompts = library.first(count);
        BackupDocument whole;
        whole.createdAt = createdAt;
        whole.categoryColors = colors;
        for (const PromptItem& p : prompts)
            whole.items.append(BackupWriter::payloadOf(p, files));

        const std::unique_ptr<OpenFolder> folder = files.openFolder();
        BackupDocumentStream stream(prompts, files, *folder, colors, createdAt);
        QByteArray streamed;
        char piece[4093];
        // The loop ends on 0 and on a negative result alike, so the extra read after it tells a
        // normal end from a failure.
        for (qint64 n; (n = stream.read(piece, sizeof piece)) > 0;)
            streamed.append(piece, n);
        EXPECT_EQ(stream.read(piece, sizeof piece), 0) << "stays at its end";
        EXPECT_EQ(streamed, BackupDocumentCodec::encode(whole)) << count << " prompts";
    }
}
