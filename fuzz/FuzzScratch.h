#pragma once
// A folder of this process's own under /tmp, for targets whose code under
// test reads files. It goes, with everything in it, when the process ends
// normally (a crash leaves it behind for a look).
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "FuzzCheck.h"

inline const char* ScratchFolder()
{
    static char path[] = "/tmp/tavro-fuzz-XXXXXX";
    static const bool made = [] {
        Require(mkdtemp(path) != nullptr, "no scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
        return true;
    }();
    (void)made;
    return path;
}

// Writes bytes to name inside the scratch folder (its folders are made) and
// gives the file's full path.
inline std::string WriteScratchFile(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = std::filesystem::path(ScratchFolder()) / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr, "a scratch file cannot be written");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    Require(std::fclose(file) == 0 && written, "a scratch file cannot be written");
    return path.string();
}
