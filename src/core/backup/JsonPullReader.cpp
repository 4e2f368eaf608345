/*
 * Splits a JSON document into tokens while holding one chunk of input and the current string or
 * number. next() is a state machine: m_state says what may come now, m_open holds the open
 * containers, and afterValue() derives the next state from the innermost one. Input passes through
 * refill(), peek() and get(), where -1 stands for both the end and a read error; m_failed tells
 * them apart and stays set. text() and integer() refer to the latest token of their kind, so a
 * caller takes what it needs before it reads on.
 */
#include "JsonPullReader.h"

#include <QIODevice>
#include <cmath>

namespace kestrum {
namespace {

constexpr qsizetype kChunk = 64 * 1024;
// Longer than any 64-bit integer or double needs; more is refused.
constexpr qsizetype kMaxNumberChars = 64;

bool isSpace(int c)
{
    // The end marker -1 is no space, so skipSpace() stops at the end of the input.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point, not half of a surrogate pair; readString() joins pairs or sets lone halves
// aside before it calls this. U+1F600 becomes f0 9f 98 80.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

} // namespace

JsonPullReader::JsonPullReader(QIODevice& in, Limits limits)
    : m_in(in), m_limits(limits), m_buffer(kChunk, Qt::Uninitialized)
{
}

bool JsonPullReader::refill()
{
    // Once the end or an error was seen the device is not read again. m_pos stays equal to m_end,
    // so each later peek() comes back here and gives -1.
    if (m_eof)
        return false;
    const qint64 n = m_in.read(m_buffer.data(), m_buffer.size());
    if (n < 0) {
        m_failed = true;
        m_eof = true;
        return false;
    }
    if (n == 0) {
        m_eof = true;
        return false;
    }
    m_pos = 0;
    // A read may return less than a full chunk; only the bytes up to m_end count, the rest of the
    // buffer is stale.
    m_end = qsizetype(n);
    return true;
}

int JsonPullReader::peek()
{
    if (m_pos == m_end && !refill())
        return -1;
    // The cast keeps bytes from 0x80 up positive; as signed chars they could be mistaken for the
    // -1 of the end.
    return (unsigned char)m_buffer.at(m_pos);
}

int JsonPullReader::get()
{
    const int c = peek();
    if (c >= 0)
        ++m_pos;
    return c;
}

void JsonPullReader::skipSpace()
{
    // Moving m_pos directly is enough, as a space returned by peek() is in the buffer.
    while (isSpace(peek()))
        ++m_pos;
}

JsonPullReader::Token JsonPullReader::fail()
{
    m_failed = true;
    return Token::Error;
}

JsonPullReader::Token JsonPullReader::next()
{
    if (m_failed)
        return Token::Error;
    if (m_state == State::Start) {
        // A byte order mark before the document is allowed, as Qt's reader allows it.
        if (peek() == 0xef) {
            if (get() != 0xef || get() != 0xbb || get() != 0xbf)
                return fail();
        }
    }
    skipSpace();
    const int c = get();
    // A read error gives -1 just like the end of the input. Without this test, an error after the
    // closing bracket would pass as a proper End.
    if (m_failed)
        return Token::Error;
    switch (m_state) {
    case State::Start:
    case State::Value:
        return value(c);
    case State::Done:
        return c < 0 ? Token::End : fail();
    case State::ObjectFirst:
    case State::ObjectNext:
        if (c == '}') {
            // The container is taken off before afterValue() looks at m_open, so the state returns
            // to that of the parent.
            m_open.removeLast();
            return afterValue(Token::EndObject);
        }
        if (m_state == State::ObjectNext) {
            if (c != ',')
                return fail();
            skipSpace();
            // Insisting on a key after the comma refuses a trailing one, as in {"a":1,}.
            if (get() != '"')
                return fail();
        } else if (c != '"') {
            return fail();
        }
        if (!readString())
            return fail();
        skipSpace();
        if (get() != ':')
            return fail();
        m_state = State::Value;
        return Token::Key;
    case State::ArrayFirst:
        if (c == ']') {
            m_open.removeLast();
            return afterValue(Token::EndArray);
        }
        return value(c);
    case State::ArrayNext:
        if (c == ']') {
            m_open.removeLast();
            return afterValue(Token::EndArray);
        }
        if (c != ',')
            return fail();
        skipSpace();
        // value() does not accept ']', so [1,] is refused, while [] is handled by ArrayFirst.
        return value(get());
    }
    return fail();
}

JsonPullReader::Token JsonPullReader::value(int c)
{
    switch (c) {
    case '{':
    case '[':
        // Checked before the container is added: with maxDepth 64, 64 may be open at once and the
        // 65th fails.
        if (m_open.size() >= m_limits.maxDepth)
            return fail();
        m_open.append(char(c));
        m_state = c == '{' ? State::ObjectFirst : State::ArrayFirst;
        return c == '{' ? Token::BeginObject : Token::BeginArray;
    case '"':
        return readString() ? afterValue(Token::String) : fail();
    case 't':
        return expectWord("rue") ? afterValue(Token::True) : fail();
    case 'f':
        return expectWord("alse") ? afterValue(Token::False) : fail();
    case 'n':
        return expectWord("ull") ? afterValue(Token::Null) : fail();
    default:
        if (c == '-' || isDigit(c))
            return readNumber(c) ? afterValue(Token::Number) : fail();
        return fail();
    }
}

// Called after each complete value, a closed container included. With nothing open the document is
// done and only white space may follow.
JsonPullReader::Token JsonPullReader::afterValue(Token token)
{
    if (m_open.isEmpty())
        m_state = State::Done;
    else
        m_state = m_open.last() == '{' ? State::ObjectNext : State::ArrayNext;
    return token;
}

// What follows the word is not looked at here: "truex" gives True, and the next call to next()
// fails on the x.
bool JsonPullReader::expectWord(const char* rest)
{
    for (; *rest; ++rest) {
        if (get() != *rest)
            return false;
    }
    return true;
}

bool JsonPullReader::readString()
{
    // Raw UTF-8 is gathered and checked when decoded; an escaped surrogate
    // without its pair has no UTF-8 form, so the text so far is decoded
    // first and the unit put in as it is.
    m_text.clear();
    m_bytes.clear();
    auto flush = [this] {
        if (!QByteArrayView(m_bytes).isValidUtf8())
            return false;
        m_text += QString::fromUtf8(m_bytes);
        m_bytes.clear();
        return true;
    };
    int high = -1; // an escaped high surrogate waiting for its pair
    auto settle = [&] {
        if (high < 0)
            return true;
        if (!flush())
            return false;
        m_text += QChar(char16_t(high));
        high = -1;
        return true;
    };
    auto unit = [this]() -> int {
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(get());
            if (h < 0)
                return -1;
            v = v * 16 + h;
        }
        return v;
    };
    qint64 total = 0;
    for (;;) {
        // Runs may end at the edge of a chunk, even inside a UTF-8 character. The parts meet in
        // m_bytes, which is checked only in flush(), so the split does no harm.
        if (m_pos == m_end && !refill())
            return false;
        // The plain run up to the next quote, backslash or control character.
        const char* const data = m_buffer.constData();
        qsizetype end = m_pos;
        while (end < m_end) {
            const unsigned char b = (unsigned char)data[end];
            if (b == '"' || b == '\\' || b < 0x20)
                break;
            ++end;
        }
        if (end > m_pos) {
            total += end - m_pos;
            // Tested before the append, so an overlong string is refused while it is read. A
            // waiting high surrogate is settled first, because its place is before this run.
            if (total > m_limits.maxStringBytes || !settle())
                return false;
            m_bytes.append(data + m_pos, end - m_pos);
            m_pos = end;
            continue;
        }
        const int c = get();
        if (c == '"')
            break;
        if (c != '\\')
            return false; // a raw control character
        const int e = get();
        if (++total > m_limits.maxStringBytes)
            return false;
        if (e == 'u') {
            const int u = unit();
            if (u < 0)
                return false;
            if (high >= 0 && QChar::isLowSurrogate(char16_t(u))) {
                appendUtf8(m_bytes, QChar::surrogateToUcs4(char16_t(high), char16_t(u)));
                high = -1;
            } else if (!settle()) {
                return false;
            } else if (QChar::isHighSurrogate(char16_t(u))) {
                high = u;
            } else if (QChar::isLowSurrogate(char16_t(u))) {
                if (!flush())
                    return false;
                m_text += QChar(char16_t(u));
            } else {
                appendUtf8(m_bytes, char32_t(u));
            }
            continue;
        }
        // Any other escape also ends the wait for a low surrogate.
        if (!settle())
            return false;
        switch (e) {
        case '"': m_bytes += '"'; break;
        case '\\': m_bytes += '\\'; break;
        case '/': m_bytes += '/'; break;
        case 'b': m_bytes += '\b'; break;
        case 'f': m_bytes += '\f'; break;
        case 'n': m_bytes += '\n'; break;
        case 'r': m_bytes += '\r'; break;
        case 't': m_bytes += '\t'; break;
        default:
            return false;
        }
    }
    // A high surrogate right before the closing quote is still waiting here, and the bytes since
    // the last flush are not yet in m_text.
    return settle() && flush();
}

bool JsonPullReader::readNumber(int first)
{
    m_number.clear();
    m_number += char(first);
    // Gathers loosely and checks the grammar afterwards. The character that ends the number is
    // only peeked at, so the ']' in "12]" is left for next().
    for (int c = peek(); isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; c = peek()) {
        if (m_number.size() >= kMaxNumberChars)
            return false;
        m_number += char(c);
        ++m_pos;
    }
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    const char* p = m_number.constData();
    const char* const end = p + m_number.size();
    if (*p == '-')
        ++p;
    if (p == end || !isDigit(*p))
        return false;
    // A leading zero stands alone: in "01" the 1 is left over, so p does not reach the end and the
    // number is refused.
    if (*p == '0')
        ++p;
    else
        while (p != end && isDigit(*p))
            ++p;
    if (p != end && *p == '.') {
        ++p;
        if (p == end || !isDigit(*p))
            return false;
        while (p != end && isDigit(*p))
            ++p;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isDigit(*p))
            return false;
        while (p != end && isDigit(*p))
            ++p;
    }
    return p == end;
}

bool JsonPullReader::integer(qint64* value) const
{
    bool ok = false;
    // Tried first because a double holds integers exactly only up to 2^53; 9223372036854775807
    // would be rounded to 2^63 and refused below.
    const qint64 plain = m_number.toLongLong(&ok);
    if (ok) {
        *value = plain;
        return true;
    }
    const double d = m_number.toDouble(&ok);
    // Integral and inside the 64-bit range (2^63 itself is not).
    if (!ok || !std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    *value = qint64(d);
    return true;
}

bool JsonPullReader::skip(Token first)
{
    // A scalar was read whole with its token, so nothing is left to skip. Key, End, Error and the
    // closing tokens begin no value.
    if (first != Token::BeginObject && first != Token::BeginArray)
        return first != Token::Error && first != Token::End && first != Token::Key
               && first != Token::EndObject && first != Token::EndArray;
    // next() has already matched brackets by kind, so a count is enough: [1,{"a":2}] goes 1, 2, 1,
    // 0. Skipped content still has to be valid JSON within the limits, and its keys and strings
    // replace text().
    for (int depth = 1; depth > 0;) {
        switch (next()) {
        case Token::BeginObject:
        case Token::BeginArray:
            ++depth;
            break;
        case Token::EndObject:
        case Token::EndArray:
            --depth;
            break;
        case Token::Error:
        case Token::End:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace kestrum
