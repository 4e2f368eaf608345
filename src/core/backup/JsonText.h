#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringView>
#include <QUuid>

namespace kestrum {

// Pieces of JSON text, each byte for byte as QJsonDocument writes the same
// value, so a document can be printed piece by piece without building it.
class JsonText {
public:
    JsonText() = delete;

    // A string in quotes: '"', '\' and control characters escaped, other
    // characters as UTF-8; an unpaired surrogate as \uXXXX.
    static void appendString(QByteArray& out, QStringView text);
    // `"key": ` after `indent` spaces; `key` is plain ASCII.
    static void appendKey(QByteArray& out, qsizetype indent, const char* key);
    // A UUID string, upper case, in quotes.
    static void appendUuid(QByteArray& out, const QUuid& id);
    // The date in UTC with whole seconds and "Z", in quotes.
    static void appendDate(QByteArray& out, const QDateTime& date);
};

} // namespace kestrum
