#pragma once

// Whole files as text, for tests that write campaign files and read the READMEs.

#include <fstream>
#include <iterator>
#include <string>

namespace adserver_test {

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace adserver_test
