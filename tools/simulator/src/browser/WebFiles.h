#pragma once
// The page's files: a fixed table of request paths and the file each one
// serves from the web folder. No part of a request is ever joined to the
// folder, so nothing outside the table can be reached.

#include <string>

namespace VunaSim {

class WebFiles {
public:
    explicit WebFiles(std::string folder) : m_folder(std::move(folder)) {}

    // True when target (a request path, its query already cut off) is one of
    // the page's files; its content type then.
    static bool IsPageFile(const std::string& target, std::string& contentType);
    // The file's bytes, read now (so an edited page is served at once). False
    // with a message for a path outside the table or a file that cannot be read.
    bool Read(const std::string& target, std::string& body, std::string& contentType, std::string& error) const;

    const std::string& GetFolder() const { return m_folder; }

private:
    std::string m_folder;
};

}  // namespace VunaSim
