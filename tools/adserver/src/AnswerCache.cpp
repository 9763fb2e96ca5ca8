/*
 * Find returns the newest matching body under a second old, MayBuild rations builds per one-second
 * window, and Keep stores a body, dropping the oldest past the limit.
 */
#include "AnswerCache.h"

namespace adserver {

std::shared_ptr<const std::string> AnswerCache::Find(const std::string& key, Time now) const
{
    for (const Built& built : m_built) {
        if (built.key == key && now - built.built < std::chrono::seconds(1)) {
            return built.body;
        }
    }
    return nullptr;
}

bool AnswerCache::MayBuild(Time now)
{
    // A window restarts at the first call that comes a second or more after its start, and its
    // count starts again from zero.
    if (now - m_window >= std::chrono::seconds(1)) {
        m_window = now;
        m_builds = 0;
    }
    if (m_builds >= m_buildsPerSecond) {
        return false;
    }
    ++m_builds;
    return true;
}

void AnswerCache::Keep(const std::string& key, std::shared_ptr<const std::string> body, Time now)
{
    m_built.push_front(Built{key, std::move(body), now});
    if (m_built.size() > m_kept) {
        m_built.pop_back();
    }
}

}  // namespace adserver
