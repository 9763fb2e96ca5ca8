#include "SqliteDatabase.h"

#include <sqlite3.h>

namespace adserver {

SqliteDatabase::SqliteDatabase(const std::string& path)
{
    int rc = sqlite3_open_v2(path.c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        // Another process (a test, an inspector) may hold the file briefly.
        sqlite3_busy_timeout(m_pDb, 2000);
        // SQLite reads the file at the first statement that needs it: reading
        // the schema here makes a file that is no database (or a damaged one)
        // fail now, where its name is known.
        rc = sqlite3_exec(m_pDb, "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                          nullptr);
    }
    if (rc != SQLITE_OK) {
        const std::string message = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(rc);
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw SqliteError("cannot open database " + path + ": " + message);
    }
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(m_pDb);
}

void SqliteDatabase::Execute(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_pDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw SqliteError(message);
    }
}

long long SqliteDatabase::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_pDb);
}

void SqliteDatabase::Fail(const std::string& what) const
{
    throw SqliteError(what + ": " + sqlite3_errmsg(m_pDb));
}

}  // namespace adserver
