#pragma once
// Where a program of the device finds what it needs: the app's resource
// folder beside the program, and the reference ad server and the device
// page either beside the program (an installed vuna-sim: PREFIX/bin and
// PREFIX/share/tavro/web) or where the build or the SDK put them.

#include <string>
#include <vector>

namespace VunaSim {

class AppFiles {
public:
    // The running program's path; "" when it cannot be read.
    static std::string ExecutablePath();
    // The program's file name ("my-ad-app"); fallback when the path is unknown.
    static std::string ProgramName(const std::string& fallback);

    // VUNA_APP_RES_DIR when set, else <program>.res beside the program.
    static std::string ResourceFolder();

    // The first that applies: the command line's choice, tavro-adserver
    // beside the program, builtIn.
    static std::string AdServer(const std::string& chosen, const std::string& builtIn);
    // The first that applies: the command line's choice, ../share/tavro/web
    // from the program's folder (when it holds index.html), builtIn.
    static std::string WebFolder(const std::string& chosen, const std::string& builtIn);

    // The library's own files (its screens for both profiles and its
    // pictures) that the folder lacks, as paths inside it.
    static std::vector<std::string> MissingLibraryFiles(const std::string& folder);
    // What to tell a developer about them; "" when none is missing.
    static std::string DescribeMissing(const std::string& folder, const std::vector<std::string>& missing);

    AppFiles() = delete;
};

}  // namespace VunaSim
