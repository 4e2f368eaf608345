#include "BackupDocumentWriter.h"

#include "BackupDocumentCodec.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrum {
namespace {

// Indented JSON steps four spaces per level; an item sits at level two.
constexpr qsizetype kItemIndent = 8;

// Re-indents a top-level document's text for a place `indent` spaces deep.
// JSON strings escape their line breaks, so every line break is layout.
QByteArray indented(QByteArray json, qsizetype indent)
{
    if (json.endsWith('\n'))
        json.chop(1);
    const QByteArray pad(indent, ' ');
    QByteArray out;
    out.reserve(json.size() + (json.count('\n') + 1) * indent);
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = json.indexOf('\n', from);
        out += pad;
        if (end < 0) {
            out.append(json.constData() + from, json.size() - from);
            return out;
        }
        out.append(json.constData() + from, end + 1 - from);
        from = end + 1;
    }
}

} // namespace

BackupDocumentWriter::BackupDocumentWriter(QIODevice& out)
    : m_out(out)
{
}

bool BackupDocumentWriter::begin(const QDateTime& createdAt, const QMap<QString, QString>& categoryColors)
{
    BackupDocument head;
    head.createdAt = createdAt;
    head.categoryColors = categoryColors;
    QByteArray json = BackupDocumentCodec::encode(head);
    // encode() ends with the empty array: `"items": [` then `\n    ]\n}\n`.
    const QByteArray tail = "\n    ]\n}\n";
    if (!json.endsWith(tail))
        return m_ok = false;
    json.chop(tail.size());
    return write(json + '\n');
}

bool BackupDocumentWriter::append(const QByteArray& item)
{
    if (m_items++ > 0 && !write(",\n"))
        return false;
    return write(item);
}

bool BackupDocumentWriter::finish()
{
    return write(m_items > 0 ? "\n    ]\n}\n" : "    ]\n}\n");
}

QByteArray BackupDocumentWriter::itemBytes(const BackupItemPayload& item)
{
    return indented(QJsonDocument(BackupDocumentCodec::itemObject(item)).toJson(QJsonDocument::Indented), kItemIndent);
}

bool BackupDocumentWriter::write(const QByteArray& bytes)
{
    if (m_ok && m_out.write(bytes) != bytes.size())
        m_ok = false;
    return m_ok;
}

} // namespace kestrum
