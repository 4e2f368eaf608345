/*
 * Wraps one SQLite statement through its life: values are bound, step() or run() executes it, the
 * column readers convert the current row, and reset() readies it for another round. Failures are
 * not thrown; a bind error is kept in the object and surfaces at the next step, so a caller can
 * bind a whole row and check once. NULL, empty text and empty blobs stay distinct both when bound
 * and when read.
 */
#include "Statement.h"

#include "Database.h"

#include <array>
#include <sqlite3.h>
#include <utility>

namespace kestrum {
namespace {

// Value of each hex digit, -1 for any other byte.
constexpr std::array<qint8, 256> kHexValues = [] {
    std::array<qint8, 256> values{};
    // Zero is a digit's value, so the default zeros can't stand for "not a digit".
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[size_t(c)] = qint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        values[size_t(c)] = qint8(c - 'A' + 10);
        values[size_t(c - 'A' + 'a')] = qint8(c - 'A' + 10);
    }
    return values;
}();

int hexValue(char c)
{
    // char may be signed; without the cast a byte from 0x80 up could become a negative index.
    return kHexValues[uchar(c)];
}

// The form the store writes, "8-4-4-4-12" hex digits; nothing for any other.
std::optional<QUuid> parseStoredUuid(QByteArrayView text)
{
    if (text.size() != 36)
        return std::nullopt;
    uchar bytes[16];
    int at = 0;
    // Pairs never straddle a hyphen because each group has an even number of digits, so text[i +
    // 1] stays in range (34 and 35 for the last pair) and exactly 16 bytes are filled.
    for (qsizetype i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example "7F" gives 7 << 4 | 15 = 127.
        bytes[at++] = uchar(high << 4 | low);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

} // namespace

Statement::Statement(Database* owner, sqlite3* db, sqlite3_stmt* stmt, QString prepareError)
    : m_owner(owner)
    , m_db(db)
    , m_stmt(stmt)
    , m_error(std::move(prepareError))
{
}

Statement::~Statement()
{
    release();
}

// Without an owner the statement is finalized here; with one it goes back for reuse. Clearing
// m_stmt makes a second call do nothing.
void Statement::release()
{
    if (!m_stmt)
        return;
    if (m_owner)
        m_owner->recycle(m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

// The source is left without a statement, so its destructor gives nothing back and the handle
// keeps a single holder.
Statement::Statement(Statement&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_error(std::move(other.m_error))
    , m_bindFailed(std::exchange(other.m_bindFailed, false))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // On self-assignment release() would give away the very statement to be kept.
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_error = std::move(other.m_error);
        m_bindFailed = std::exchange(other.m_bindFailed, false);
    }
    return *this;
}

void Statement::noteBind(int rc)
{
    if (rc != SQLITE_OK && !m_bindFailed) {
        m_bindFailed = true;
        m_error = QString::fromUtf8(sqlite3_errstr(rc));
    }
}

void Statement::bind(int index, const QString& value)
{
    if (!m_stmt)
        return;
    const QByteArray utf8 = value.toUtf8();
    // A non-null pointer keeps an empty text distinct from NULL.
    static const char empty[] = "";
    // SQLITE_TRANSIENT has SQLite copy the bytes at once, since utf8 is gone when this returns.
    noteBind(sqlite3_bind_text(m_stmt, index, utf8.isEmpty() ? empty : utf8.constData(),
                               int(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bind(int index, const std::optional<QString>& value)
{
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}

void Statement::bind(int index, qint64 value)
{
    if (m_stmt)
        noteBind(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bind(int index, const QByteArray& blob)
{
    if (!m_stmt)
        return;
    // A blob bound from a null pointer becomes NULL, so an empty array, null or not, is bound as a
    // blob of length zero.
    if (blob.isEmpty())
        noteBind(sqlite3_bind_zeroblob(m_stmt, index, 0));
    else
        noteBind(sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT));
}

void Statement::bind(int index, const std::optional<QByteArray>& blob)
{
    if (blob)
        bind(index, *blob);
    else
        bindNull(index);
}

void Statement::bindNull(int index)
{
    if (m_stmt)
        noteBind(sqlite3_bind_null(m_stmt, index));
}

QString Statement::uuidText(const QUuid& id)
{
    // QUuid writes lower-case digits and SQLite compares text by case by default, so an id in
    // another case would not match its row.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void Statement::bindUuid(int index, const QUuid& id)
{
    bind(index, uuidText(id));
}

void Statement::bindUuid(int index, const std::optional<QUuid>& id)
{
    if (id)
        bindUuid(index, *id);
    else
        bindNull(index);
}

void Statement::bindDateTime(int index, const QDateTime& value)
{
    if (value.isValid())
        bind(index, value.toMSecsSinceEpoch());
    else
        bindNull(index);
}

std::atomic<quint64> Statement::s_rowsRead{0};

quint64 Statement::rowsRead()
{
    return s_rowsRead.load(std::memory_order_relaxed);
}

Statement::Step Statement::step()
{
    if (!m_stmt)
        return Step::Error;
    // Running with a value missing could write or match the wrong rows, so the statement is not
    // stepped until reset() clears the flag.
    if (m_bindFailed)
        return Step::Error;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        s_rowsRead.fetch_add(1, std::memory_order_relaxed);
        return Step::Row;
    }
    if (rc == SQLITE_DONE)
        return Step::Done;
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return Step::Error;
}

bool Statement::run()
{
    for (;;) {
        switch (step()) {
        case Step::Row:
            continue;
        case Step::Done:
            return true;
        case Step::Error:
            return false;
        }
    }
}

void Statement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // sqlite3_reset keeps the bindings; clearing them makes a parameter that is not bound again
    // NULL instead of the last run's value.
    sqlite3_clear_bindings(m_stmt);
    m_bindFailed = false;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

std::optional<QString> Statement::optionalText(int column) const
{
    // The type is asked before the value is read, as SQLite leaves it undefined after a
    // conversion.
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::optional<QByteArray> Statement::optionalBlob(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite returns a null pointer for a blob of length zero; NULL was ruled out above, so this
    // is an empty value.
    return data ? QByteArray(data, size) : QByteArray("");
}

QUuid Statement::uuid(int column) const
{
    // Every id of a large read passes here: the usual form is parsed by hand,
    // anything else as QUuid reads it.
    const QByteArrayView text = utf8(column);
    if (const std::optional<QUuid> id = parseStoredUuid(text))
        return *id;
    // A NULL column arrives here as empty text and gives a null QUuid.
    return QUuid::fromString(QUtf8StringView(text));
}

std::optional<QUuid> Statement::optionalUuid(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return uuid(column);
}

QDateTime Statement::dateTime(int column) const
{
    if (isNull(column))
        return {};
    // UTC: converting to local time costs a time-zone lookup per value.
    return QDateTime::fromMSecsSinceEpoch(integer(column), Qt::UTC);
}

QString Statement::errorMessage() const
{
    return m_error;
}

} // namespace kestrum
