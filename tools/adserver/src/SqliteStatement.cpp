/*
 * Owns one prepared statement on a SqliteDatabase. The constructor prepares it, the Bind calls
 * return the statement so they can be chained, Step or Run advance it, and the column readers read
 * the current row. Every library failure is turned into a SqliteError through the database's Fail,
 * carrying the connection's last message.
 */
#include "SqliteStatement.h"

#include "SqliteDatabase.h"

#include <sqlite3.h>

namespace adserver {

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : m_db(db)
{
    // A length of -1 reads sql up to its terminating NUL. With no tail pointer, any text after the
    // first statement is ignored.
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &m_pStmt, nullptr) != SQLITE_OK) {
        db.Fail(std::string("cannot prepare \"") + sql + "\"");
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_pStmt);
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT: SQLite copies the text, so temporaries are safe to pass.
    if (sqlite3_bind_text(m_pStmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
        m_db.Fail("cannot bind a text");
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_pStmt, index, value) != SQLITE_OK) {
        m_db.Fail("cannot bind an integer");
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value)
{
    if (sqlite3_bind_double(m_pStmt, index, value) != SQLITE_OK) {
        m_db.Fail("cannot bind a number");
    }
    return *this;
}

bool SqliteStatement::Step()
{
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Fail never returns, so no value follows this call.
    m_db.Fail("statement failed");
}

void SqliteStatement::Run()
{
    // Each row is stepped past and dropped until SQLite reports done.
    while (Step()) {
    }
}

std::string SqliteStatement::Text(int column) const
{
    const unsigned char* text = sqlite3_column_text(m_pStmt, column);
    const int size = sqlite3_column_bytes(m_pStmt, column);
    // A NULL column gives an empty string. The byte count is read after the text so it matches the
    // converted text.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

std::int64_t SqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(m_pStmt, column);
}

double SqliteStatement::Real(int column) const
{
    return sqlite3_column_double(m_pStmt, column);
}

bool SqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_pStmt, column) == SQLITE_NULL;
}

}  // namespace adserver
