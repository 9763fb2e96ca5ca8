/*
 * Works out where a device program finds its files, starting from the running program's own path
 * read from /proc/self/exe. Each lookup takes the first that applies: an explicit choice (an
 * environment variable or a command-line value), then a file beside or above the program, then the
 * fallback the caller passes in. MissingLibraryFiles checks a resource folder against the
 * library's list of files, and DescribeMissing turns that result into one message for the
 * developer.
 */
#include "AppFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "LibraryResourceNames.h"

namespace VunaSim {

namespace {

// stat follows symbolic links, so a link to a regular file counts. A missing path, or a path of
// another type, gives false.
bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A path with no slash lies in the working folder, so "x" gives "." and "/opt/p/bin/x" gives
// "/opt/p/bin".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string AppFiles::ExecutablePath()
{
    char path[4096];
    // readlink does not end the text with a NUL, so the returned length bounds the string, and one
    // byte is left spare. A failure returns -1, which gives "".
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string AppFiles::ProgramName(const std::string& fallback)
{
    const std::string path = ExecutablePath();
    // Everything after the last slash, so "/opt/p/bin/my-ad-app" gives "my-ad-app".
    return path.empty() ? fallback : path.substr(path.rfind('/') + 1);
}

std::string AppFiles::ResourceFolder()
{
    const char* chosen = std::getenv("VUNA_APP_RES_DIR");
    // An empty VUNA_APP_RES_DIR counts as unset.
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    const std::string program = ExecutablePath();
    // For example, /home/u/build/my-app gives /home/u/build/my-app.res. When the path is unknown,
    // ./Res is used, relative to the working folder.
    return program.empty() ? std::string("./Res") : program + ".res";
}

std::string AppFiles::AdServer(const std::string& chosen, const std::string& builtIn)
{
    if (!chosen.empty()) {
        return chosen;
    }
    const std::string program = ExecutablePath();
    const std::string beside = FolderOf(program) + "/tavro-adserver";
    // The file beside the program must be executable by this process. For example,
    // /opt/p/bin/vuna-sim gives /opt/p/bin/tavro-adserver. The program.empty test matters because
    // FolderOf("") is ".", which would try ./tavro-adserver.
    return !program.empty() && access(beside.c_str(), X_OK) == 0 ? beside : builtIn;
}

std::string AppFiles::WebFolder(const std::string& chosen, const std::string& builtIn)
{
    if (!chosen.empty()) {
        return chosen;
    }
    const std::string program = ExecutablePath();
    // Two FolderOf steps climb from PREFIX/bin/program to PREFIX, so /opt/p/bin/vuna-sim gives
    // /opt/p/share/tavro/web. That folder counts only when index.html in it is a regular file.
    const std::string installed = FolderOf(FolderOf(program)) + "/share/tavro/web";
    return !program.empty() && IsFile(installed + "/index.html") ? installed : builtIn;
}

std::vector<std::string> AppFiles::MissingLibraryFiles(const std::string& folder)
{
    std::vector<std::string> missing;
    // The missing names keep the order of LIBRARY_FILES.
    for (const char* name : TavroResources::LIBRARY_FILES) {
        if (!IsFile(folder + "/" + name)) {
            missing.push_back(name);
        }
    }
    return missing;
}

std::string AppFiles::DescribeMissing(const std::string& folder, const std::vector<std::string>& missing)
{
    if (missing.empty()) {
        return std::string();
    }
    std::string text;
    // When the folder does not exist, every file is missing, so no names are listed.
    if (!IsFolder(folder)) {
        text = "the app's resource folder " + folder + " does not exist";
    } else {
        // The sizeof ratio gives the number of entries in the LIBRARY_FILES array.
        text = "the app's resource folder " + folder + " lacks " + std::to_string(missing.size()) +
               " of the library's " +
               std::to_string(sizeof(TavroResources::LIBRARY_FILES) / sizeof(TavroResources::LIBRARY_FILES[0])) +
               " files:";
        // The first few name the problem; a folder that lacks them all is the wrong one.
        const std::size_t NAMED = 8;
        // For example, with 11 missing, the first 8 are named and then "and 3 more" follows.
        for (std::size_t i = 0; i < missing.size() && i < NAMED; ++i) {
            text += " " + missing[i];
        }
        if (missing.size() > NAMED) {
            text += " and " + std::to_string(missing.size() - NAMED) + " more";
        }
    }
    // Both cases end with the same advice about where the library reads its files and how to name
    // another folder.
    return text + ". The library reads its screens from " + folder + "/480x800/ and " + folder +
           "/240x400/ and its pictures from " + folder +
           "/; tavro_add_app copies them there (with the app's own resources) from the SDK's share/tavro/Res, and "
           "VUNA_APP_RES_DIR names another folder.";
}

}  // namespace VunaSim
