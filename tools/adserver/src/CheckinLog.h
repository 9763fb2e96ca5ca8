#pragma once

#include "CheckinRecord.h"
#include "SqliteDatabase.h"

#include <cstdint>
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
    // The latest records (at most limit), oldest first.
    std::vector<CheckinRecord> Latest(std::int64_t limit);
    // Every check-in recorded since the file was made, also those no longer kept.
    std::int64_t Count();

private:
    SqliteDatabase& m_db;
    std::int64_t m_kept;
};

}  // namespace adserver
