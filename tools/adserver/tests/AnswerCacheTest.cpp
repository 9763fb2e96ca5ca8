/*
 * Checks AnswerCache's two jobs: keeping built answer bodies by key for less than one second, with
 * an optional cap on how many it holds, and limiting how many builds MayBuild allows in each
 * one-second window. Every time is passed in explicitly, so each check is exact to the
 * millisecond.
 */
#include "AnswerCache.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

using std::chrono::milliseconds;

const AnswerCache::Time START = AnswerCache::Time() + std::chrono::hours(1);

std::shared_ptr<const std::string> Body(const char* text)
{
    return std::make_shared<const std::string>(text);
}

TEST(AnswerCacheTest, ServesABodyForASecondToTheSameKeyUntilCleared)
{
    AnswerCache cache(10);
    const auto page = Body("page");
    cache.Keep("page", page, START);
    EXPECT_EQ(cache.Find("page", START + milliseconds(999)), page);
    EXPECT_EQ(cache.Find("stats", START), nullptr) << "another key";
    // A body is still found at 999 ms and gone at exactly 1000 ms after it was kept.
    EXPECT_EQ(cache.Find("page", START + milliseconds(1000)), nullptr) << "a second old";

    // Keeping under a key it already holds replaces the body, and its age counts from this keep at
    // 500 ms, so at 600 ms the body is fresh.
    cache.Keep("page", Body("newer"), START + milliseconds(500));
    EXPECT_EQ(*cache.Find("page", START + milliseconds(600)), "newer");
    cache.Clear();
    EXPECT_EQ(cache.Find("page", START + milliseconds(600)), nullptr);
}

TEST(AnswerCacheTest, KeepsTheNewestFewBodies)
{
    // The second argument caps the bodies held: with 2, keeping a third drops the oldest one, "a".
    AnswerCache cache(10, 2);
    cache.Keep("a", Body("a"), START);
    cache.Keep("b", Body("b"), START);
    cache.Keep("c", Body("c"), START);
    EXPECT_EQ(cache.Find("a", START), nullptr);
    EXPECT_NE(cache.Find("b", START), nullptr);
    EXPECT_NE(cache.Find("c", START), nullptr);
}

TEST(AnswerCacheTest, AllowsSoManyBuildsASecondInAll)
{
    AnswerCache cache(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(cache.MayBuild(START + milliseconds(i * 100))) << i;
    }
    // Builds at 0, 100 and 200 ms fill the window that began at 0, so any further build before
    // 1000 ms is refused.
    EXPECT_FALSE(cache.MayBuild(START + milliseconds(900)));
    EXPECT_FALSE(cache.MayBuild(START + milliseconds(999)));
    // A new second counts from the first build in it.
    EXPECT_TRUE(cache.MayBuild(START + milliseconds(1000)));
    EXPECT_TRUE(cache.MayBuild(START + milliseconds(1500)));
    EXPECT_TRUE(cache.MayBuild(START + milliseconds(1999)));
    EXPECT_FALSE(cache.MayBuild(START + milliseconds(1999)));
}

}}  // namespace adserver
