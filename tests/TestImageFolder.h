#pragma once
// A temporary folder of pictures written by ImageMagick (a tool not written
// here), removed again when the folder object goes away.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class TestImageFolder {
public:
    TestImageFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavro-images-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr) {
            m_path = pattern;
        }
    }
    ~TestImageFolder()
    {
        std::error_code ignored;
        if (!m_path.empty()) {
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    TestImageFolder(const TestImageFolder&) = delete;
    TestImageFolder& operator=(const TestImageFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string FilePath(const std::string& name) const { return m_path + "/" + name; }

    // Runs convert with the given arguments, the last one naming a file in
    // this folder (an ImageMagick format prefix such as "png:" may precede it).
    bool Convert(const std::string& arguments, const std::string& output, const std::string& formatPrefix = "") const
    {
        if (m_path.empty()) {
            return false;
        }
        const std::string command =
            std::string(IMAGEMAGICK_CONVERT) + " " + arguments + " '" + formatPrefix + FilePath(output) + "'";
        return std::system(command.c_str()) == 0;
    }

    std::vector<char> Read(const std::string& name) const
    {
        std::ifstream in(FilePath(name), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Write(const std::string& name, const std::vector<char>& bytes) const
    {
        std::ofstream out(FilePath(name), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }

private:
    std::string m_path;
};
