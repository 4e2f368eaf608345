#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <atomic>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrum {

// One prepared SQLite statement. Values only ever reach SQL through the bind
// calls (indices start at 1); SQL text is never built from data.
// Made by Database::prepare; when destroyed it is reset and handed back to
// its database for reuse. Move-only; must not outlive its database.
//
// The store's value formats live here so every table uses the same ones:
// UUIDs as upper-case hyphenated text, dates as milliseconds since the Unix
// epoch (UTC), absent optionals as NULL.
class Database;

class Statement {
public:
    enum class Step { Row, Done, Error };

    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when preparing failed; step() then answers Error.
    bool isValid() const { return m_stmt != nullptr; }

    void bind(int index, const QString& value);
    void bind(int index, const std::optional<QString>& value);
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, bool value) { bind(index, qint64(value ? 1 : 0)); }
    void bind(int index, const QByteArray& blob);
    void bind(int index, const std::optional<QByteArray>& blob);
    void bind(int index, const char*) = delete; // would silently bind as bool
    void bindNull(int index);
    void bindUuid(int index, const QUuid& id);
    void bindUuid(int index, const std::optional<QUuid>& id);
    // An invalid date binds NULL.
    void bindDateTime(int index, const QDateTime& value);

    // Advances the statement. A failed bind makes the next step fail.
    Step step();
    // Steps until done; false on error.
    bool run();
    // Ready for new bindings and a new run.
    void reset();

    bool isNull(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step; empty for NULL.
    QByteArrayView utf8(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 integer(int column) const;
    bool flag(int column) const { return integer(column) != 0; }
    std::optional<QByteArray> optionalBlob(int column) const;
    QUuid uuid(int column) const;
    std::optional<QUuid> optionalUuid(int column) const;
    QDateTime dateTime(int column) const;

    // Message of the last failure of this statement (preparing, binding or stepping).
    QString errorMessage() const;

    static QString uuidText(const QUuid& id);

    // Rows handed out by step() on every connection of the process since it
    // started: how much a piece of work reads, for tests and benchmarks.
    static quint64 rowsRead();

private:
    friend class Database;
    Statement(Database* owner, sqlite3* db, sqlite3_stmt* stmt, QString prepareError);
    void noteBind(int rc);
    void release();

    Database* m_owner = nullptr;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
    bool m_bindFailed = false;
    static std::atomic<quint64> s_rowsRead;
};

} // namespace kestrum
