/*
 * Appends JSON pieces to a byte buffer: strings, indented keys, ids and dates. Strings are turned
 * from UTF-16 into UTF-8 directly in the output, with no temporary copy, and dates are computed
 * with integer arithmetic. Commas, line breaks and brackets are left to the caller. Dates that do
 * not fit the fixed form go through BackupDocumentCodec::formatDate() instead.
 */
#include "JsonText.h"

#include "BackupDocumentCodec.h"

namespace kestrum {
namespace {

char hexDigit(unsigned v, char ten)
{
    return char(v < 10 ? '0' + v : ten + (v - 10));
}

// What the JSON writer escapes below 0x80; everything else is copied.
bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

void appendEscapedAscii(QByteArray& out, unsigned char c)
{
    out += '\\';
    switch (c) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '\b': out += 'b'; break;
    case '\f': out += 'f'; break;
    case '\n': out += 'n'; break;
    case '\r': out += 'r'; break;
    case '\t': out += 't'; break;
    default:
        out += "u00";
        out += hexDigit(c >> 4, 'a');
        out += hexDigit(c & 0xf, 'a');
    }
}

void appendTwoDigits(char* at, int v)
{
    at[0] = char('0' + v / 10);
    at[1] = char('0' + v % 10);
}

} // namespace

void JsonText::appendString(QByteArray& out, QStringView text)
{
    out += '"';
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            if (needsEscape((unsigned char)u))
                appendEscapedAscii(out, (unsigned char)u);
            else
                out += char(u);
        } else if (u < 0x800) {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            // Consumes the second half too, so the loop goes on after the pair.
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            // An unpaired surrogate has no UTF-8 form.
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hexDigit((u >> shift) & 0xf, 'a');
        }
    }
    out += '"';
}

// The key is copied as it is, so it must not contain anything that needs escaping.
void JsonText::appendKey(QByteArray& out, qsizetype indent, const char* key)
{
    out.append(indent, ' ');
    out += '"';
    out += key;
    out += "\": ";
}

void JsonText::appendUuid(QByteArray& out, const QUuid& id)
{
    out += '"';
    // QUuid prints lower-case hex digits; the letters are raised to upper case, digits and hyphens
    // stay.
    for (const char c : id.toByteArray(QUuid::WithoutBraces))
        out += c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c;
    out += '"';
}

void JsonText::appendDate(QByteArray& out, const QDateTime& date)
{
    if (!date.isValid()) {
        appendString(out, BackupDocumentCodec::formatDate(date));
        return;
    }
    const qint64 ms = date.toMSecsSinceEpoch();
    // Rounds down, also before 1970, where plain division would round towards zero. For ms = -1
    // this gives secs = -1, days = -1 and daySecs = 86399, so 1969-12-31T23:59:59Z. Fractions of a
    // second are dropped.
    const qint64 secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    qint64 days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    const qint64 daySecs = secs - days * 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March, which puts the leap day at the end of the year. 1970-01-01
    // has dayOfYear 306 and mp 10, giving day 1 and month 1; January and February then belong to
    // the next calendar year.
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999) {
        // Qt's own form for years it prints otherwise.
        appendString(out, BackupDocumentCodec::formatDate(date));
        return;
    }
    char text[22] = "\"0000-00-00T00:00:00Z";
    const int y = int(year);
    appendTwoDigits(text + 1, y / 100);
    appendTwoDigits(text + 3, y % 100);
    appendTwoDigits(text + 6, month);
    appendTwoDigits(text + 9, day);
    appendTwoDigits(text + 12, int(daySecs / 3600));
    appendTwoDigits(text + 15, int(daySecs / 60 % 60));
    appendTwoDigits(text + 18, int(daySecs % 60));
    // The 21 characters are the opening quote and the 20 of the date, without the terminating
    // zero. The quote also shifts each offset above by one.
    out.append(text, 21);
    out += '"';
}

} // namespace kestrum
