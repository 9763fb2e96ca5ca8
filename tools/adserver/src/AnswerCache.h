#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

namespace adserver {

// The answers that cost the server a look through its whole file (/stats, the status page):
// built at most buildsPerSecond times a second in all, and once built, served again to whoever
// asks the same (the same key) for up to a second, or until Clear (a new report or check-in).
// The caller passes the time, so tests need not wait for a second to pass.
class AnswerCache {
public:
    using Time = std::chrono::steady_clock::time_point;

    explicit AnswerCache(int buildsPerSecond, std::size_t kept = 4)
        : m_buildsPerSecond(buildsPerSecond), m_kept(kept)
    {}

    // The body built for key less than a second before now; null when there is none.
    std::shared_ptr<const std::string> Find(const std::string& key, Time now) const;
    // Whether one more build fits in the second now falls in; the build is counted.
    bool MayBuild(Time now);
    // Keeps a body built at now for key; the oldest kept body goes when there are too many.
    void Keep(const std::string& key, std::shared_ptr<const std::string> body, Time now);
    // Forgets every body: what they show has changed.
    void Clear() { m_built.clear(); }

private:
    struct Built {
        std::string key;
        std::shared_ptr<const std::string> body;
        Time built;
    };

    int m_buildsPerSecond;
    std::size_t m_kept;
    std::deque<Built> m_built;  // newest first
    Time m_window;              // the start of the second the builds are counted in
    int m_builds = 0;
};

}  // namespace adserver
