/*
 * Parses a flat JSON object of strings into a lookup table and a list of keys in written order.
 * QJsonDocument validates the bytes and supplies the texts, but its object loses order and
 * repeats. A second walk over the raw bytes therefore recovers the keys, and it relies on the
 * first pass having accepted them.
 */
#include "L10nStringTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace kestrum {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Index just past the JSON string literal that starts at `pos` (a '"').
qsizetype endOfStringToken(const QByteArray& json, qsizetype pos)
{
    for (qsizetype i = pos + 1; i < json.size(); ++i) {
        if (json[i] == '\\')
            ++i;
        else if (json[i] == '"')
            return i + 1;
    }
    return -1;
}

// The object's keys in file order, duplicates included. The bytes were
// already accepted by QJsonDocument as an object of strings, so this only
// has to walk string tokens; decoding is left to QJsonDocument.
QStringList rawKeys(const QByteArray& json)
{
    QStringList keys;
    qsizetype i = 0;
    auto skipSpace = [&] {
        while (i < json.size() && isJsonSpace(json[i]))
            ++i;
    };
    skipSpace();
    if (i >= json.size() || json[i] != '{')
        return keys;
    ++i;
    while (true) {
        skipSpace();
        if (i >= json.size() || json[i] != '"')
            return keys;
        const qsizetype keyEnd = endOfStringToken(json, i);
        if (keyEnd < 0)
            return keys;
        const QByteArray token = json.mid(i, keyEnd - i);
        const QJsonArray decoded = QJsonDocument::fromJson("[" + token + "]").array();
        keys << decoded.at(0).toString();
        i = keyEnd;
        skipSpace();
        if (i >= json.size() || json[i] != ':')
            return keys;
        ++i;
        skipSpace();
        if (i >= json.size() || json[i] != '"')
            return keys;
        const qsizetype valueEnd = endOfStringToken(json, i);
        if (valueEnd < 0)
            return keys;
        i = valueEnd;
        skipSpace();
        // After the last member comes the closing brace, not a comma, so this is the normal way
        // out.
        if (i >= json.size() || json[i] != ',')
            return keys;
        ++i;
    }
}

} // namespace

L10nStringTable L10nStringTable::parse(const QByteArray& json)
{
    L10nStringTable table;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        table.m_error = QStringLiteral("JSON error at offset %1: %2")
                            .arg(parseError.offset)
                            .arg(parseError.errorString());
        return table;
    }
    if (!doc.isObject()) {
        table.m_error = QStringLiteral("not a JSON object");
        return table;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            table.m_error = QStringLiteral("the value of \"%1\" is not a string").arg(it.key());
            return table;
        }
        table.m_texts.insert(it.key(), it.value().toString());
    }

    QSet<QString> seen;
    // Keys written as a, b, a, a give the keys a, b and the single duplicate a.
    for (const QString& key : rawKeys(json)) {
        if (seen.contains(key)) {
            if (!table.m_duplicates.contains(key))
                table.m_duplicates << key;
            continue;
        }
        seen.insert(key);
        table.m_keys << key;
    }
    return table;
}

} // namespace kestrum
