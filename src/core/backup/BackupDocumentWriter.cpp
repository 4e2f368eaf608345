/*
 * Prints a backup's JSON in pieces that join into one document. begin() writes the head, append()
 * adds one prepared item with its separator, and finish() closes the array and the object; they
 * must be called in that order. itemBytes() builds an item's text from its payload alone, without
 * touching the writer's state. The other three send their output through write(), where the first
 * failure stops everything after it.
 */
#include "BackupDocumentWriter.h"

#include "BackupDocumentCodec.h"
#include "JsonText.h"

#include <QIODevice>

namespace kestrum {
namespace {

// Indented JSON steps four spaces per level; an item sits at level two.
constexpr qsizetype kItemIndent = 8;
constexpr qsizetype kStep = 4;

void endMember(QByteArray& out, bool last)
{
    out += last ? "\n" : ",\n";
}

void appendInteger(QByteArray& out, qsizetype indent, const char* key, qint64 value, bool last = false)
{
    JsonText::appendKey(out, indent, key);
    out += QByteArray::number(value);
    endMember(out, last);
}

void appendBool(QByteArray& out, qsizetype indent, const char* key, bool value)
{
    JsonText::appendKey(out, indent, key);
    out += value ? "true" : "false";
    endMember(out, false);
}

void appendText(QByteArray& out, qsizetype indent, const char* key, QStringView value, bool last = false)
{
    JsonText::appendKey(out, indent, key);
    JsonText::appendString(out, value);
    endMember(out, last);
}

void appendDate(QByteArray& out, qsizetype indent, const char* key, const QDateTime& value, bool last = false)
{
    JsonText::appendKey(out, indent, key);
    JsonText::appendDate(out, value);
    endMember(out, last);
}

// "[" or "{", the members one level deeper, then the closing bracket at
// the opening line's indent (an empty one still gets its line break).
template <typename Items, typename Write>
void appendBlock(QByteArray& out, qsizetype indent, char open, char close, const Items& items, Write&& write)
{
    out += open;
    out += '\n';
    // Counting down tells `write` which element is last: with three elements --left gives 2, 1, 0,
    // so only the third call gets true and drops its comma.
    qsizetype left = qsizetype(items.size());
    for (auto it = items.begin(); it != items.end(); ++it)
        write(it, --left == 0);
    out.append(indent, ' ');
    out += close;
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
    // If the codec's output ends differently, nothing can be added to it. m_ok stays false, so
    // later append() and finish() calls fail too.
    if (!json.endsWith(tail))
        return m_ok = false;
    json.chop(tail.size());
    return write(json + '\n');
}

bool BackupDocumentWriter::append(const QByteArray& item)
{
    // The separator goes before each item but the first, because append() cannot know whether
    // another will follow.
    if (m_items++ > 0 && !write(",\n"))
        return false;
    return write(item);
}

bool BackupDocumentWriter::finish()
{
    // After an item the last line is still open and needs a line break; with no items, begin() has
    // already written that break.
    return write(m_items > 0 ? "\n    ]\n}\n" : "    ]\n}\n");
}

QByteArray BackupDocumentWriter::itemBytes(const BackupItemPayload& p)
{
    // The members in sorted key order, as QJsonObject keeps them.
    constexpr qsizetype in = kItemIndent + kStep;
    QByteArray out;
    // Leaves half as much again as the text for escapes and multi-byte characters: 2000 units
    // reserve 4024 bytes. This is only a first guess; the array grows if it falls short.
    out.reserve(1024 + (p.text ? p.text->size() * 3 / 2 : 0));
    out.append(kItemIndent, ' ');
    out += "{\n";
    appendText(out, in, "captureTypeRaw", p.captureTypeRaw);
    appendText(out, in, "category", p.category);
    appendInteger(out, in, "clickCount", p.clickCount);
    appendDate(out, in, "createdAt", p.createdAt);
    // A missing version number is written as 1, whereas a missing image name, bundle identifier or
    // text leaves its key out.
    appendInteger(out, in, "currentVersionNumber", p.currentVersionNumber.value_or(1));
    JsonText::appendKey(out, in, "id");
    JsonText::appendUuid(out, p.id);
    endMember(out, false);
    if (p.imageFileName)
        appendText(out, in, "imageFileName", *p.imageFileName);
    appendBool(out, in, "isArchived", p.isArchived);
    appendBool(out, in, "isFavorite", p.isFavorite);
    appendInteger(out, in, "rating", p.rating);
    appendText(out, in, "sourceApp", p.sourceApp);
    if (p.sourceBundleIdentifier)
        appendText(out, in, "sourceBundleIdentifier", *p.sourceBundleIdentifier);
    if (!p.tagColors.isEmpty()) {
        JsonText::appendKey(out, in, "tagColors");
        appendBlock(out, in, '{', '}', p.tagColors, [&](auto it, bool last) {
            out.append(in + kStep, ' ');
            JsonText::appendString(out, it.key());
            out += ": ";
            JsonText::appendString(out, it.value());
            endMember(out, last);
        });
        endMember(out, false);
    }
    JsonText::appendKey(out, in, "tags");
    appendBlock(out, in, '[', ']', p.tags, [&](auto it, bool last) {
        out.append(in + kStep, ' ');
        JsonText::appendString(out, *it);
        endMember(out, last);
    });
    endMember(out, false);
    if (p.text)
        appendText(out, in, "text", *p.text);
    const bool versions = !p.versionsData.isEmpty();
    appendText(out, in, "title", p.title, !versions);
    if (versions) {
        // Each version's braces sit at 16 spaces, its members at 12 + 2 * 4 = 20.
        constexpr qsizetype vin = in + 2 * kStep;
        JsonText::appendKey(out, in, "versionsData");
        appendBlock(out, in, '[', ']', p.versionsData, [&](auto it, bool last) {
            out.append(in + kStep, ' ');
            out += "{\n";
            appendInteger(out, vin, "characterCount", it->characterCount);
            appendDate(out, vin, "createdAt", it->createdAt);
            appendText(out, vin, "text", it->text);
            appendInteger(out, vin, "versionNumber", it->versionNumber, true);
            out.append(in + kStep, ' ');
            out += '}';
            endMember(out, last);
        });
        out += '\n';
    }
    out.append(kItemIndent, ' ');
    out += '}';
    return out;
}

bool BackupDocumentWriter::write(const QByteArray& bytes)
{
    // A short write counts as a failure. Once m_ok is false nothing more reaches the device, so
    // later pieces cannot follow a gap.
    if (m_ok && m_out.write(bytes) != bytes.size())
        m_ok = false;
    return m_ok;
}

} // namespace kestrum
