// Passwords stored hashed, files from before converted, the database file private.
#include "AdStore.h"
#include "PasswordHash.h"
#include "SeededStore.h"
#include "SqliteDatabase.h"
#include "SqliteStatement.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace adserver { namespace {

using adserver_test::SeededStore;

// Reads the database file directly, without AdStore, so the test sees exactly what is on disk; a
// missing account gives a marker text.
std::string StoredPassword(const std::string& path, const std::string& name)
{
    SqliteDatabase db(path);
    SqliteStatement query(db, "SELECT client_password FROM accounts WHERE client_name = ?1");
    query.Bind(1, name);
    return query.Step() ? query.Text(0) : std::string("(no such account)");
}

TEST(PasswordStorageTest, HashesAreSaltedAndVerifiedExactly)
{
    const std::string first = PasswordHash::Make("demo-secret");
    const std::string second = PasswordHash::Make("demo-secret");
    // The same password hashed twice must differ, and neither result may contain the password
    // itself.
    EXPECT_NE(first, second) << "each password has its own salt";
    EXPECT_EQ(first.find("demo-secret"), std::string::npos);
    EXPECT_TRUE(PasswordHash::IsHash(first));
    EXPECT_TRUE(PasswordHash::Verify(first, "demo-secret"));
    EXPECT_TRUE(PasswordHash::Verify(second, "demo-secret"));
    for (const char* wrong : {"", "demo-secre", "demo-secret ", "Demo-secret"}) {
        EXPECT_FALSE(PasswordHash::Verify(first, wrong)) << wrong;
    }
    // The hash is fields split by '$' with the digest last; the broken texts keep or alter those
    // fields, and none may verify, including an absurd iteration count.
    const std::string salt = first.substr(0, first.rfind('$'));
    const std::string broken[] = {"demo-secret", "pbkdf2-sha256$", salt,
                                  salt + "$zz", salt + "$00", "pbkdf2-sha256$0$00$00",
                                  "pbkdf2-sha256$999999999$00" + first.substr(first.rfind('$'))};
    for (const std::string& text : broken) {
        EXPECT_FALSE(PasswordHash::Verify(text, "demo-secret")) << text;
    }
}

TEST(PasswordStorageTest, TheStoreKeepsOnlyHashesInAPrivateFile)
{
    SeededStore seeded;
    const std::string stored = StoredPassword(seeded.path, "demo");
    EXPECT_TRUE(PasswordHash::IsHash(stored)) << stored;
    EXPECT_TRUE(seeded.store->FindAccount("demo", "demo-secret"));
    // Asked twice so that a second lookup after a successful one also verifies.
    EXPECT_TRUE(seeded.store->FindAccount("demo", "demo-secret")) << "and again, as verified before";
    EXPECT_FALSE(seeded.store->FindAccount("demo", "demo-secreT"));
    EXPECT_FALSE(seeded.store->FindAccount("nobody", "demo-secret"));

    struct stat info {};
    ASSERT_EQ(::stat(seeded.path.c_str(), &info), 0);
    // Only the permission bits are compared: owner read and write, nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PasswordStorageTest, AFileFromBeforeHasItsClearPasswordsHashed)
{
    TemporaryFolder folder("adserver-test");
    const std::string path = folder.Path() + "/old.sqlite";
    {
        SqliteDatabase old(path);
        old.Execute("CREATE TABLE accounts (id INTEGER PRIMARY KEY, client_name TEXT NOT NULL UNIQUE, "
                    "client_password TEXT NOT NULL, interval_seconds INTEGER NOT NULL);"
                    "INSERT INTO accounts (client_name, client_password, interval_seconds) "
                    "VALUES ('demo', 'demo-secret', 45);"
                    "CREATE TABLE reports (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, action_type TEXT NOT NULL, "
                    "campaign_id TEXT NOT NULL, store_front_id TEXT NOT NULL, time_stamp TEXT NOT NULL, "
                    "device TEXT NOT NULL, partner TEXT NOT NULL, action_count INTEGER NOT NULL, lat TEXT NOT NULL, "
                    "lon TEXT NOT NULL, lat_req TEXT NOT NULL, lon_req TEXT NOT NULL, received_at TEXT NOT NULL);"
                    "INSERT INTO reports VALUES (1, 'action', 'WEBURL', '3', '', '', 'd', '', 1, '', '', '', '', '');");
    }
    // Opening the file with AdStore converts it in place: the password becomes a hash, the
    // interval of 45 survives, and the one old report stays with accountId 0, so it counts for no
    // account.
    AdStore store(path);
    const std::string stored = StoredPassword(path, "demo");
    EXPECT_TRUE(PasswordHash::IsHash(stored)) << stored;
    const std::optional<Account> account = store.FindAccount("demo", "demo-secret");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->intervalSeconds, 45);
    ASSERT_EQ(store.Reports(10).size(), 1u);
    EXPECT_EQ(store.Reports(10)[0].accountId, 0) << "an old report belongs to no account";
    EXPECT_EQ(store.ReportCount(account->id), 0);
}

}}  // namespace adserver
