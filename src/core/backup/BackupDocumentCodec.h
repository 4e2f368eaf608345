#pragma once

#include "BackupDocument.h"
#include "platform/ZipEngine.h"

#include <QByteArray>
#include <QJsonObject>
#include <variant>

namespace kestrum {

// data.json: pretty-printed UTF-8 JSON with sorted keys, dates as UTC
// "yyyy-MM-ddTHH:mm:ssZ" (whole seconds), UUIDs in upper case. Reading is
// strict: a missing required member, a wrong JSON type, a malformed UUID or
// date, or a known key given twice in one object makes the whole document
// unreadable; absent and null optional members are the same; unknown keys
// are ignored.
class BackupDocumentCodec {
public:
    BackupDocumentCodec() = delete;

    static QByteArray encode(const BackupDocument& document);
    // One element of "items" as encode() writes it.
    static QJsonObject itemObject(const BackupItemPayload& item);

    // The document, or invalidArchive when it does not decode, or
    // unsupportedVersion when it decodes with a version other than 1.
    // (BackupDocumentReader reads the same without holding the items.)
    static std::variant<BackupDocument, BackupError> decode(const QByteArray& bytes);

    // Whole seconds in UTC with "Z".
    static QString formatDate(const QDateTime& date);
    // An internet date-time (RFC 3339): a full date, "T", a time with
    // optional fraction, and "Z" or an offset. Invalid for anything else.
    static QDateTime parseDate(const QString& text);
};

} // namespace kestrum
