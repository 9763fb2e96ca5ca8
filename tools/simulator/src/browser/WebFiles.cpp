/*
 * Serves the page's files from a fixed table that maps exact request paths to file names and
 * content types. IsPageFile and Read both look the path up in the same table by a linear search.
 * Read builds the path on disk only from the folder and the table's file name.
 */
#include "WebFiles.h"

#include <fstream>
#include <iterator>

namespace VunaSim {

namespace {

struct PageFile {
    const char* target;
    const char* fileName;
    const char* contentType;
};

const PageFile PAGE_FILES[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/device.js", "device.js", "text/javascript; charset=utf-8"},
    {"/device.css", "device.css", "text/css; charset=utf-8"},
};

const PageFile* Find(const std::string& target)
{
    for (const PageFile& file : PAGE_FILES) {
        // The match is exact and case-sensitive, so "/index.html" or "/Device.js" is not found.
        if (target == file.target) {
            return &file;
        }
    }
    return nullptr;
}

}  // namespace

bool WebFiles::IsPageFile(const std::string& target, std::string& contentType)
{
    const PageFile* pFile = Find(target);
    if (pFile == nullptr) {
        return false;
    }
    contentType = pFile->contentType;
    return true;
}

bool WebFiles::Read(const std::string& target, std::string& body, std::string& contentType, std::string& error) const
{
    const PageFile* pFile = Find(target);
    if (pFile == nullptr) {
        error = "no page file is served at " + target;
        return false;
    }
    const std::string path = m_folder + "/" + pFile->fileName;
    // Binary mode keeps the bytes exactly as they are on disk.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // An error partway through the read returns false, even though part of the file may already be
    // in body.
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    contentType = pFile->contentType;
    return true;
}

}  // namespace VunaSim
