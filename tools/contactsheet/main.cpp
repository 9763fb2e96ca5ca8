// tavro-contact-sheet OUTPUT.png TITLE INDEX.tsv...
// Puts the pictures listed in the indexes (the simulator's shots.tsv) on one
// sheet, each with its caption, in the order listed.
#include <iostream>
#include <string>
#include <vector>

#include "ContactSheet.h"

#if defined(__SANITIZE_ADDRESS__) || defined(TAVRO_ADDRESS_SANITIZER)
// Pango, cairo and fontconfig keep their font caches for the whole process;
// the leak checker is told that what they keep is theirs.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n";
}
#endif

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: tavro-contact-sheet OUTPUT.png TITLE INDEX.tsv...\n";
        return 2;
    }
    std::vector<ContactSheet::Entry> entries;
    std::string error;
    for (int i = 3; i < argc; ++i) {
        if (!ContactSheet::ReadIndex(argv[i], entries, error)) {
            std::cerr << "tavro-contact-sheet: " << error << "\n";
            return 1;
        }
    }
    if (!ContactSheet::Write(entries, argv[2], ContactSheet::Layout(), argv[1], error)) {
        std::cerr << "tavro-contact-sheet: " << error << "\n";
        return 1;
    }
    std::cout << "tavro-contact-sheet: " << entries.size() << " pictures on " << argv[1] << "\n";
    return 0;
}
