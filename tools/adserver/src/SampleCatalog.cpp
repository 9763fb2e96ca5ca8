#include "SampleCatalog.h"

namespace adserver {
namespace {

constexpr std::time_t ONE_YEAR = 365L * 24 * 60 * 60;

Campaign CityCampaign(std::int64_t accountId, AdKind kind, double lat, double lon, std::time_t ends)
{
    Campaign c;
    c.accountId = accountId;
    c.kind = kind;
    c.endsAt = ends;
    c.centre = GeoPosition{lat, lon};
    c.radiusMetres = SampleCatalog::CITY_RADIUS_METRES;
    return c;
}

}  // namespace

void SampleCatalog::Seed(AdStore& store, const SampleSettings& settings, std::time_t now)
{
    Account account;
    account.clientName = settings.clientName;
    account.clientPassword = settings.clientPassword;
    account.intervalSeconds = settings.intervalSeconds;
    const std::int64_t accountId = store.AddAccount(account);
    const std::time_t ends = now + ONE_YEAR;

    // Philadelphia.
    {
        Campaign c = CityCampaign(accountId, AdKind::Text, PHILADELPHIA_LAT, PHILADELPHIA_LON, ends);
        c.keywords = "food,lunch,pretzel,deli";
        c.advertiserName = "Reading Terminal Deli";
        c.adText = "Reading Terminal Deli: fresh pretzels two blocks away";
        c.webUrl = "http://deli.example.com/philadelphia";
        c.colour = 0xB5471F;
        store.AddCampaign(c);
    }
    {
        Campaign c = CityCampaign(accountId, AdKind::Image, PHILADELPHIA_LAT, PHILADELPHIA_LON, ends);
        c.keywords = "bike,bicycle,cycling,sport";
        c.advertiserName = "Liberty Bikes";
        c.adText = "Rent a bike by the hour";
        c.webUrl = "http://bikes.example.com/philadelphia";
        c.colour = 0x2E7D32;
        store.AddCampaign(c);
    }
    {
        Campaign c = CityCampaign(accountId, AdKind::Halvex, PHILADELPHIA_LAT, PHILADELPHIA_LON, ends);
        c.keywords = "coffee,cafe,espresso,breakfast";
        c.advertiserName = "Schuylkill Coffee Roasters";
        c.introText = "Fresh roast, every morning";
        c.mainMessage = "Show the coupon for a free pastry with any large coffee at our Market "
                        "Street store.";
        c.couponCode = "PHILLY-LATTE";
        c.storeFrontId = "sf-phl-01";
        c.storeName = "Schuylkill Coffee Market Street";
        c.address1 = "1200 Market St";
        c.address2 = "Suite 4";
        c.city = "Philadelphia";
        c.state = "PA";
        c.zip = "19107";
        c.countryCode = "US";
        c.phone = "+12155550134";
        c.store = GeoPosition{39.9515, -75.1605};
        c.webUrl = "http://coffee.example.com/market-street";
        c.wapUrl = "http://wap.coffee.example.com/m";
        c.actions = {"LANDINGPAGE", "STOREINFO", "PHONECALL", "WEBURL", "WAPURL", "MAP", "ROUTE", "COUPONCODE"};
        c.colour = 0x6D4C41;
        store.AddCampaign(c);
    }

    // Seoul.
    {
        Campaign c = CityCampaign(accountId, AdKind::Text, SEOUL_LAT, SEOUL_LON, ends);
        c.keywords = "food,noodles,lunch,dinner";
        c.advertiserName = "Myeongdong Noodle House";
        c.adText = "Hand-pulled noodles in Myeongdong";
        c.webUrl = "http://noodles.example.kr/myeongdong";
        c.colour = 0xC62828;
        store.AddCampaign(c);
    }
    {
        Campaign c = CityCampaign(accountId, AdKind::Image, SEOUL_LAT, SEOUL_LON, ends);
        c.keywords = "tour,travel,boat,sightseeing";
        c.advertiserName = "Han River Cruises";
        c.adText = "Evening cruise every day at 19:30";
        c.webUrl = "http://cruise.example.kr/evening";
        c.colour = 0x1565C0;
        store.AddCampaign(c);
    }
    {
        Campaign c = CityCampaign(accountId, AdKind::Halvex, SEOUL_LAT, SEOUL_LON, ends);
        c.keywords = "books,coffee,cafe,gift";
        c.advertiserName = "Gwanghwamun Books";
        c.introText = "Books and coffee under one roof";
        c.mainMessage = "Give the coupon code at the counter for 10 percent off any book.";
        c.couponCode = "SEOUL-BOOK10";
        c.storeFrontId = "sf-sel-07";
        c.storeName = "Gwanghwamun Books Sejong-daero";
        c.address1 = "1 Sejong-daero";
        c.address2 = "Basement 1";
        c.city = "Seoul";
        c.state = "Jongno-gu";
        c.zip = "03154";
        c.countryCode = "KR";
        c.phone = "+8225550199";
        c.store = GeoPosition{37.5700, 126.9768};
        c.webUrl = "http://books.example.kr/gwanghwamun";
        c.wapUrl = "http://m.books.example.kr/gwanghwamun";
        c.actions = {"LANDINGPAGE", "STOREINFO",  "PHONECALL", "WEBURL", "WAPURL", "MAP",
                     "ROUTE",       "COUPONCODE", "USERSAVE",  "SMS",    "ARRIVAL"};
        c.colour = 0x00897B;
        store.AddCampaign(c);
    }

    // Anywhere, any keyword: the fallback every check-in can get. No coupon and no WAP
    // address, so clients also meet a Halvex ad without them.
    {
        Campaign c;
        c.accountId = accountId;
        c.kind = AdKind::Halvex;
        c.endsAt = ends;
        c.anywhere = true;
        c.keywords = "*";
        c.advertiserName = "Tavro Demo Rewards";
        c.introText = "A reward wherever you are";
        c.mainMessage = "This demonstration offer is shown at any position and for any keyword.";
        c.storeFrontId = "sf-any-01";
        c.storeName = "Tavro Demo Kiosk";
        c.address1 = "100 Demo Way";
        c.city = "Springfield";
        c.state = "IL";
        c.zip = "62701";
        c.countryCode = "US";
        c.phone = "+12175550100";
        c.store = GeoPosition{39.7817, -89.6501};
        c.webUrl = "http://rewards.example.com/";
        c.actions = {"LANDINGPAGE", "STOREINFO", "PHONECALL", "WEBURL", "MAP", "ROUTE"};
        c.colour = 0x6A1B9A;
        store.AddCampaign(c);
    }
}

}  // namespace adserver
