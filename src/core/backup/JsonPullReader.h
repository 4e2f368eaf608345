#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

class QIODevice;

namespace kestrum {

// Reads one JSON document from a device token by token, a chunk at a time,
// so a document far larger than memory can be checked and read. Strict:
// anything that is not JSON (RFC 8259) is an error, as is a string longer
// than the limit, nesting deeper than the limit, a read error of the device
// or anything after the document but white space. After an error every
// further token is Error.
class JsonPullReader {
public:
    enum class Token { BeginObject, EndObject, BeginArray, EndArray, Key, String, Number, True, False, Null, End, Error };

    struct Limits {
        int maxDepth = 64;
        // One string, key or text, as UTF-8.
        qint64 maxStringBytes = 64ll * 1024 * 1024;
    };

    JsonPullReader(QIODevice& in, Limits limits);

    Token next();
    // The text of the last Key or String.
    const QString& text() const { return m_text; }
    // The last Number when it is an integer that fits 64 bits (an integral
    // value such as 1.0 or 1e2 counts).
    bool integer(qint64* value) const;
    // Skips the rest of a value whose first token `first` was just read;
    // false on an error.
    bool skip(Token first);
    bool failed() const { return m_failed; }

private:
    enum class State { Start, ObjectFirst, ObjectNext, ArrayFirst, ArrayNext, Value, Done };

    int peek();
    int get();
    bool refill();
    void skipSpace();
    Token fail();
    Token value(int c);
    Token afterValue(Token token);
    bool readString();
    bool readNumber(int first);
    bool expectWord(const char* rest);

    QIODevice& m_in;
    Limits m_limits;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
    State m_state = State::Start;
    // '{' or '[' for each open container.
    QVarLengthArray<char, 16> m_open;
    QString m_text;
    QByteArray m_bytes;
    QByteArray m_number;
};

} // namespace kestrum
