#pragma once

#include "BackupDocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

class QIODevice;

namespace kestrum {

// Writes data.json item by item onto a device, byte for byte as
// BackupDocumentCodec::encode() writes the whole document, so a large
// library never has to be held in memory at once.
class BackupDocumentWriter {
public:
    explicit BackupDocumentWriter(QIODevice& out);

    // The members before "items" (which sorts last of all keys).
    bool begin(const QDateTime& createdAt, const QMap<QString, QString>& categoryColors);
    // One item, as itemBytes() gave it; any thread may prepare those.
    bool append(const QByteArray& item);
    // Closes "items" and the document.
    bool finish();

    // The item's lines, indented for their place in "items".
    static QByteArray itemBytes(const BackupItemPayload& item);

private:
    bool write(const QByteArray& bytes);

    QIODevice& m_out;
    qint64 m_items = 0;
    bool m_ok = true;
};

} // namespace kestrum
