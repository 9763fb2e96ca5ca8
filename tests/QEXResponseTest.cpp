/*
 * Checks the check-in response record: a new record holds no ad, no pictures and empty texts.
 * GetAddress and GetAdDetails build display text from the address, store and phone fields, checked
 * against case tables. The record owns its bitmaps and deletes them when destroyed, and an action
 * response starts with a zero id and empty texts.
 */
#include "QEXResponse.h"

#include <gtest/gtest.h>

#include "vuna/graphics/Bitmap.h"

namespace {

using Tavro::QEXEndUserCheckinResponse;

TEST(QEXResponseTest, NewRecordHoldsNoAd)
{
    const QEXEndUserCheckinResponse record;
    EXPECT_FALSE(record.m_bNewAd);
    EXPECT_FALSE(record.m_bIsLandingPageDrawn);
    EXPECT_FALSE(record.m_bIsUsingWAPUrl);
    EXPECT_EQ(0, record.m_imageAdWidth);
    EXPECT_EQ(0, record.m_imageAdHeight);
    EXPECT_EQ(error, record.m_responseType);
    EXPECT_TRUE(record.m_clickActionResponseTypes.empty());
    EXPECT_TRUE(record.m_storeFrontId.empty());
    EXPECT_TRUE(record.m_AdWebURL.empty());
    // The picture pointers start null, so destroying a record that never received pictures has
    // nothing to delete.
    EXPECT_EQ(nullptr, record.m_pBannerBmp);
    EXPECT_EQ(nullptr, record.m_pLandingPageBmp);
    EXPECT_EQ(nullptr, record.m_pCouponBmp);
    EXPECT_EQ(nullptr, record.m_pIconBmp);
    EXPECT_EQ("", record.GetAddress());
    EXPECT_EQ("", record.GetAdDetails());
}

TEST(QEXResponseTest, AddressWritesEachSeparatorOnlyWithItsPart)
{
    const struct {
        const char* line1;
        const char* line2;
        const char* city;
        const char* state;
        const char* zip;
        const char* expected;
    } cases[] = {
        {"1 Main St", "Suite 4", "Springfield", "IL", "62701", "1 Main St, Suite 4\nSpringfield, IL, 62701"},
        {"1 Main St", "", "Springfield", "", "62701", "1 Main St\nSpringfield, 62701"},
        {"", "Suite 4", "", "", "", ", Suite 4"},
        {"", "", "Springfield", "", "", "\nSpringfield"},
        {"", "", "", "IL", "62701", ", IL, 62701"},
        {"1 Main St", "", "", "", "", "1 Main St"},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        QEXEndUserCheckinResponse record;
        record.m_address1 = c.line1;
        record.m_address2 = c.line2;
        record.m_addressCity = c.city;
        record.m_addressState = c.state;
        record.m_addressZip = c.zip;
        EXPECT_EQ(c.expected, record.GetAddress()) << "expected \"" << c.expected << '"';
    }
}

// Traced from the table, the intro is followed by a newline, the store and the phone number each
// get a newline before them, and the city gives "\n\nSpringfield" after the store. When both phone
// numbers are set, only the store's number appears.
TEST(QEXResponseTest, DetailsJoinIntroStoreAddressAndOnePhoneNumber)
{
    const struct {
        const char* intro;
        const char* store;
        const char* city;
        const char* storePhone;
        const char* actionPhone;
        const char* expected;
    } cases[] = {
        {"Half price", "Joe's", "Springfield", "555-1000", "555-2000", "Half price\n\nJoe's\n\nSpringfield\n555-1000"},
        {"Half price", "Joe's", "", "", "", "Half price\n\nJoe's"},
        {"", "", "", "555-1000", "", "\n555-1000"},
        {"", "", "", "", "555-2000", "\n555-2000"},
        {"", "", "", "555-1000", "555-2000", "\n555-1000"},
        {"Half price", "", "", "", "", "Half price\n"},
        {"", "Joe's", "Springfield", "", "", "\nJoe's\n\nSpringfield"},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        QEXEndUserCheckinResponse record;
        record.m_introText = c.intro;
        record.m_storeFrontName = c.store;
        record.m_addressCity = c.city;
        record.m_addressPhone = c.storePhone;
        record.m_actionTypePhoneCall = c.actionPhone;
        EXPECT_EQ(c.expected, record.GetAdDetails()) << "expected \"" << c.expected << '"';
    }
}

// Counts its own destruction so a test can see which pictures the record deleted.
class CountedBitmap : public Osp::Graphics::Bitmap {
public:
    // The counter is held by reference, so it must outlive the bitmap. Here the counters are
    // declared outside the record's block.
    explicit CountedBitmap(int& deletions) : m_deletions(deletions) {}
    ~CountedBitmap() override { ++m_deletions; }

private:
    int& m_deletions;
};

TEST(QEXResponseTest, DestroyingTheRecordDeletesTheBitmapsItHolds)
{
    int bannerDeletions = 0;
    int couponDeletions = 0;
    {
        // The inner block ends the record's life before the counts are read.
        QEXEndUserCheckinResponse record;
        record.m_pBannerBmp = new CountedBitmap(bannerDeletions);
        record.m_pCouponBmp = new CountedBitmap(couponDeletions);
    }
    // Exactly one deletion of each picture shows the record deleted each one once and not twice.
    EXPECT_EQ(1, bannerDeletions);
    EXPECT_EQ(1, couponDeletions);
}

TEST(QEXResponseTest, ActionResponseStartsEmpty)
{
    const Tavro::QEXEndUserActionResponse response;
    EXPECT_EQ(0, response.m_endUserId);
    EXPECT_TRUE(response.m_responseCode.empty());
    EXPECT_TRUE(response.m_responseMessage.empty());
}

}  // namespace
