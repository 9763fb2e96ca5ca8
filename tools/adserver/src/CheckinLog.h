#pragma once

#include "CheckinRecord.h"
#include "SqliteDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace adserver {

// The check-ins the server answered, with the campaign and the reason, in a table of their
// own in the server's SQLite file. Only the latest KEPT stay, so the file does not grow
// without bound on a long run.
class CheckinLog {
public:
    static constexpr std::int64_t KEPT = 10000;

    // Creates the table when the file has none. kept: how many stay (tests make it small).
    explicit CheckinLog(SqliteDatabase& db, std::int64_t kept = KEPT);

    std::int64_t Add(const CheckinRecord& record);
    // The latest records (at most limit), oldest first; those of one account (its client
    // name) when account is given.
    std::vector<CheckinRecord> Latest(std::int64_t limit, const std::string* account = nullptr);
    // Every check-in recorded since the file was made, also those no longer kept; for one
    // account, those of its still kept.
    std::int64_t Count(const std::string* account = nullptr);

private:
    SqliteDatabase& m_db;
    std::int64_t m_kept;
};

}  // namespace adserver
