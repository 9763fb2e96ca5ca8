/*
 * Creates a uniquely named directory under TMPDIR, or under /tmp when TMPDIR is unset or empty,
 * and keeps its path. The destructor deletes the directory and everything in it.
 */
#include "TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace adserver {

TemporaryFolder::TemporaryFolder(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable, null-terminated
    // copy of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp creates the folder with mode 0700 under a name nobody could predict.
    if (!mkdtemp(buffer.data())) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern + ": " + std::strerror(errno));
    }
    m_path = buffer.data();
}

TemporaryFolder::~TemporaryFolder()
{
    // The error_code overload keeps remove_all from throwing out of the destructor. A failed
    // removal is ignored.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace adserver
