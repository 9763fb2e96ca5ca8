// tavro_soak: the fault soak, from the command line.
//
//   tavro_soak [--checkins N] [--seed S] [--events FILE]
//
// Without --seed the seed comes from the clock; it is printed either way, and
// the same seed runs the same soak again. Exits 0 when every check held, 1
// when one failed, 2 on a bad command line.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "SoakRun.h"

int main(int argc, char** argv)
{
    TavroSoak::SoakOptions options;
    options.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "tavro_soak: " << argument << " needs a value\n";
            return 2;
        }
        const std::string value = argv[++i];
        char* end = nullptr;
        if (argument == "--checkins") {
            options.checkins = static_cast<int>(std::strtol(value.c_str(), &end, 10));
        } else if (argument == "--seed") {
            options.seed = std::strtoull(value.c_str(), &end, 10);
        } else if (argument == "--events") {
            options.eventsPath = value;
            continue;
        } else {
            std::cerr << "usage: tavro_soak [--checkins N] [--seed S] [--events FILE]\n";
            return 2;
        }
        if (end == value.c_str() || *end != '\0' || options.checkins <= 0) {
            std::cerr << "tavro_soak: " << argument << " takes a positive number, not " << value << "\n";
            return 2;
        }
    }
    std::cout << "soak: seed " << options.seed << ", " << options.checkins << " check-ins" << std::endl;
    TavroSoak::SoakRun run(options);
    const bool passed = run.Run();
    std::cout << run.Report() << (passed ? "soak: passed" : "soak: FAILED") << std::endl;
    return passed ? 0 : 1;
}
