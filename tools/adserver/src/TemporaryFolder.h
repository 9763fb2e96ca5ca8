#pragma once

#include <string>

namespace adserver {

// A new, private folder under $TMPDIR (or /tmp), removed with its content on destruction.
// Throws std::runtime_error when it cannot be created.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace adserver
