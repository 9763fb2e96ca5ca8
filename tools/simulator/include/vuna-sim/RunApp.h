#pragma once
// Runs an app on the simulated Vuna device. An app's main is one line:
//
//   int main(int argc, char** argv)
//   {
//       return VunaSim::RunApp<MyApp>(argc, argv);
//   }
//
// The device makes the app (and makes it anew whenever it restarts it, on
// the other screen profile, say, as a phone starts an app again), runs it
// with the device options of the command line (--browser PORT, --script
// FILE, --shots DIR, --events FILE, --stats FILE, --server URL, --clock
// virtual|real, --screen high|low, --help; `MyApp --help` lists them all),
// and returns the exit status for main to return.
//
// Without --server the device starts the reference ad server with its test
// ads, and its network resolves the name ads.tavro.test to it: an app whose
// code names http://ads.tavro.test reaches it unchanged. --server URL sends
// that name to another server; any other address the app names is used as
// it stands. The app's resource folder is <program>.res beside the program
// (tavro_add_app makes it), or the folder VUNA_APP_RES_DIR names.

#include <functional>
#include <memory>

#include "vuna/app/Application.h"

// Linking Tavro::device (tavro_add_app does) names the SDK's own.
#if !defined(TAVRO_DEVICE_ADSERVER) || !defined(TAVRO_DEVICE_WEB_DIR)
#error "TAVRO_DEVICE_ADSERVER and TAVRO_DEVICE_WEB_DIR are not set: link the app with Tavro::device"
#endif

namespace VunaSim {

// Makes the app, each time the device starts it.
typedef std::function<std::unique_ptr<Osp::App::Application>()> AppMaker;

// adServer: the reference ad server's program; webDir: the device page's
// files. find_package(Tavro) names the SDK's own (see RunApp below).
int RunAppOnDevice(int argc, char** argv, const AppMaker& makeApp, const char* adServer, const char* webDir);

template <class App>
int RunApp(int argc, char** argv)
{
    return RunAppOnDevice(
        argc, argv, [] { return std::unique_ptr<Osp::App::Application>(new App); }, TAVRO_DEVICE_ADSERVER,
        TAVRO_DEVICE_WEB_DIR);
}

}  // namespace VunaSim
