#pragma once

#include "Campaign.h"

#include <string>
#include <vector>

namespace adserver {

// The campaigns of a JSON campaign file (tools/adserver/README.md describes every field),
// checked as a whole before the server uses any of them. Each problem is one line naming the
// file, the campaign (its id, or its place in the list) and the field.
struct CampaignFile {
    static constexpr std::size_t MAX_FILE_BYTES = 16 * 1024 * 1024;
    static constexpr std::size_t MAX_CAMPAIGNS = 10000;
    static constexpr std::size_t MAX_TEXT_BYTES = 2000;
    // The test ads' ids begin with this; a file's may not, so reports stay unambiguous.
    static constexpr const char* RESERVED_ID_PREFIX = "test-";

    std::string path;
    std::vector<Campaign> campaigns;  // in the file's order; no account yet
    std::vector<std::string> errors;

    bool Valid() const { return errors.empty(); }

    static CampaignFile Read(const std::string& path);

    // "YYYY-MM-DDTHH:MM:SS", optionally followed by "Z", read as UTC; false for anything else.
    static bool ParseTime(const std::string& text, std::time_t& when);

    // The sample catalog a server uses without --campaigns: share/tavro/campaigns/sample.json
    // beside an installed server's bin folder when it is there, else builtIn (the source tree's).
    static std::string DefaultPath(const std::string& builtIn);
};

}  // namespace adserver
