#pragma once

#include <stdexcept>
#include <string>

struct sqlite3;

namespace adserver {

// Any failure of the SQLite library; the request that met it gets a 500 answer.
class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An open SQLite database file. Statements are prepared on it with SqliteStatement;
// Execute is only for fixed SQL text without values (schema, transactions).
class SqliteDatabase {
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void Execute(const char* sql);
    long long LastInsertRowId() const;
    sqlite3* Handle() const { return m_pDb; }

    // The library's message for the last failure on this connection, prefixed by what failed.
    [[noreturn]] void Fail(const std::string& what) const;

private:
    sqlite3* m_pDb = nullptr;  // owned; closed by the destructor
};

}  // namespace adserver
