// tavro-adserver: the reference ad server for developing against the library on one machine.
#include "AdService.h"
#include "AdStore.h"
#include "CampaignFile.h"
#include "HttpServer.h"
#include "PictureMaker.h"
#include "SampleCatalog.h"
#include "ServerOptions.h"
#include "TemporaryFolder.h"
#include "TestAds.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace adserver;

int main(int argc, char** argv)
{
    // The program name is skipped; ServerOptions::Parse sees only the arguments.
    const std::vector<std::string> args(argv + 1, argv + argc);
    ServerOptions options;
    std::string error;
    if (!ServerOptions::Parse(args, options, error)) {
        std::cerr << "tavro-adserver: " << error << "\n" << ServerOptions::Usage();
        return 2;
    }
    // Help is printed after a clean parse, before any database is opened.
    if (options.help) {
        std::cout << ServerOptions::Usage();
        return 0;
    }

    try {
        // The temporary folder exists only without --db. It is declared before the store, so the
        // store is destroyed first.
        std::unique_ptr<TemporaryFolder> folder;
        std::string dbPath = options.dbPath;
        if (dbPath.empty()) {
            folder = std::make_unique<TemporaryFolder>("tavro-adserver");
            dbPath = folder->Path() + "/adserver.sqlite";
        }
        AdStore store(dbPath);
        // The campaign file is read only to fill a database that has no accounts yet.
        if (!store.HasAccounts()) {
            const std::string campaignsPath = options.campaignsPath.empty()
                                                  ? CampaignFile::DefaultPath(ADSERVER_SAMPLE_CAMPAIGNS)
                                                  : options.campaignsPath;
            const CampaignFile campaigns = CampaignFile::Read(campaignsPath);
            // An invalid campaign file stops the program with exit code 1 before anything listens.
            if (!campaigns.Valid()) {
                for (const std::string& line : campaigns.errors) {
                    std::cerr << "tavro-adserver: " << line << "\n";
                }
                std::cerr << "tavro-adserver: not started: the campaign file has " << campaigns.errors.size()
                          << (campaigns.errors.size() == 1 ? " problem\n" : " problems\n");
                return 1;
            }
            SampleCatalog::Seed(store, options.sample, campaigns.campaigns);
            // The test ads are seeded with the current time.
            TestAds::Seed(store, std::time(nullptr));
            std::cerr << "tavro-adserver: new database " << dbPath << " with " << campaigns.campaigns.size()
                      << " campaigns from " << campaignsPath << ", client name \"" << options.sample.clientName
                      << "\", and the test ads, client name \"" << TestAds::CLIENT_NAME << "\"\n";
        } else if (!options.campaignsPath.empty()) {
            // --campaigns with a database that already holds campaigns is refused with exit code
            // 2, not ignored.
            std::cerr << "tavro-adserver: --campaigns fills a new database, and " << dbPath
                      << " already holds campaigns: name a new file with --db, or leave --db out\n";
            return 2;
        } else {
            std::cerr << "tavro-adserver: database " << dbPath << "\n";
        }

        AdService service(store, std::string());
        service.SetOpenStats(options.openStats);
        service.PreparePictures();

        boost::asio::io_context io;
        HttpServerSettings settings;
        settings.idleTimeout = std::chrono::seconds(options.idleTimeoutSeconds);
        settings.headerTimeout = std::chrono::seconds(options.headerTimeoutSeconds);
        settings.allowedHosts = options.allowedHosts;
        settings.log = options.quiet ? nullptr : &std::cerr;
        HttpServer server(io, service, options.listenAddress, options.port, settings);
        // The service learns the server's base address only once the server exists.
        service.SetServerAddress(server.BaseAddress());

        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        // Either signal stops the server; a wait that ends with an error code does nothing.
        signals.async_wait([&server](const boost::system::error_code& ec, int) {
            if (!ec) {
                std::cerr << "tavro-adserver: stopping\n";
                server.Stop();
            }
        });

        server.Start();
        // Scripts and the simulator wait for exactly this line.
        std::cout << "listening on " << server.BaseAddress() << std::endl;
        // This blocks until the io_context runs out of work.
        io.run();
    } catch (const std::exception& e) {
        std::cerr << "tavro-adserver: " << e.what() << "\n";
        // The font caches are released on the error path as on the normal one.
        PictureMaker::ReleaseFontCaches();
        return 1;
    }
    PictureMaker::ReleaseFontCaches();
    return 0;
}
