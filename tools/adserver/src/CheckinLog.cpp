/*
 * Stores answered check-ins in an SQLite table and trims it on every insert. Add inserts one row,
 * then deletes every row whose id lies kept or more below the new one. Latest reads the newest
 * rows back. Count reports either the highest id ever handed out or the rows still kept for one
 * account.
 */
#include "CheckinLog.h"

#include "SqliteStatement.h"

namespace adserver {

CheckinLog::CheckinLog(SqliteDatabase& db, std::int64_t kept) : m_db(db), m_kept(kept)
{
    // AUTOINCREMENT: ids never come back after old rows are dropped, so the highest id
    // counts every check-in ever recorded.
    m_db.Execute("CREATE TABLE IF NOT EXISTS checkins ("
                 "id INTEGER PRIMARY KEY AUTOINCREMENT, received_at TEXT NOT NULL, device TEXT NOT NULL, "
                 "account TEXT NOT NULL, keywords TEXT NOT NULL, lat REAL NOT NULL, lon REAL NOT NULL, "
                 "campaign_id TEXT NOT NULL, kind TEXT NOT NULL, reason TEXT NOT NULL, matching INTEGER NOT NULL)");
}

std::int64_t CheckinLog::Add(const CheckinRecord& r)
{
    SqliteStatement insert(m_db, "INSERT INTO checkins (received_at, device, account, keywords, lat, lon, campaign_id, "
                                 "kind, reason, matching) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    insert.Bind(1, r.receivedAt)
        .Bind(2, r.device)
        .Bind(3, r.account)
        .Bind(4, r.keywords)
        .Bind(5, r.latitude)
        .Bind(6, r.longitude)
        .Bind(7, r.campaignId)
        .Bind(8, r.kind)
        .Bind(9, r.reason)
        .Bind(10, r.matching);
    insert.Run();
    // The new row's id, read right after the insert on the same connection, is both the return
    // value and the base of the prune.
    const std::int64_t id = m_db.LastInsertRowId();
    SqliteStatement prune(m_db, "DELETE FROM checkins WHERE id <= ?1");
    // Example with m_kept 10000: new id 10005 deletes ids 1 to 5 and leaves 6 to 10005. While id -
    // m_kept is zero or less, nothing is deleted.
    prune.Bind(1, id - m_kept);
    prune.Run();
    return id;
}

std::vector<CheckinRecord> CheckinLog::Latest(std::int64_t limit, const std::string* account)
{
    // ?2 IS NULL: every account's.
    SqliteStatement query(m_db, "SELECT id, received_at, device, account, keywords, lat, lon, campaign_id, kind, "
                                "reason, matching FROM (SELECT * FROM checkins WHERE ?2 IS NULL OR account = ?2 "
                                "ORDER BY id DESC LIMIT ?1) ORDER BY id");
    // With no account, ?2 stays unbound, which SQLite reads as NULL, so the filter passes every
    // row. The inner query takes the newest limit rows and the outer one puts them oldest first.
    query.Bind(1, limit);
    if (account) {
        query.Bind(2, *account);
    }
    std::vector<CheckinRecord> records;
    while (query.Step()) {
        CheckinRecord r;
        r.id = query.Int(0);
        r.receivedAt = query.Text(1);
        r.device = query.Text(2);
        r.account = query.Text(3);
        r.keywords = query.Text(4);
        r.latitude = query.Real(5);
        r.longitude = query.Real(6);
        r.campaignId = query.Text(7);
        r.kind = query.Text(8);
        r.reason = query.Text(9);
        r.matching = query.Int(10);
        records.push_back(std::move(r));
    }
    return records;
}

std::int64_t CheckinLog::Count(const std::string* account)
{
    if (account) {
        SqliteStatement query(m_db, "SELECT COUNT(*) FROM checkins WHERE account = ?1");
        query.Bind(1, *account);
        return query.Step() ? query.Int(0) : 0;
    }
    // MAX(id) rather than COUNT(*) also counts pruned rows; COALESCE turns the NULL of an empty
    // table into 0.
    SqliteStatement query(m_db, "SELECT COALESCE(MAX(id), 0) FROM checkins");
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace adserver
