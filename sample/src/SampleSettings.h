#pragma once
// What the sample app is started with: where the user stands, what they look
// for, and the app's account on the ad server. A real app would read these
// from its own settings screen; the simulator fills them from its command line.

#include <string>

namespace TavroSample {

// The app's manifest: the platform reports these as the app's name and version.
extern const char* const SAMPLE_APP_NAME;
extern const char* const SAMPLE_APP_VERSION;

struct SampleSettings {
    double latitude = 39.9526;  // Philadelphia City Hall
    double longitude = -75.1652;
    std::string keyword = "lunch,bike,coffee";
    std::string appId = "tavro-sample";
    std::string clientName = "demo";
    std::string clientPassword = "demo-secret";
    std::string serverUrl = "http://127.0.0.1:8080";
    std::string countryCode = "US";
};

}  // namespace TavroSample
