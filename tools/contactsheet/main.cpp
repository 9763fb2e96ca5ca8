// tavro-contact-sheet OUTPUT.png TITLE INDEX.tsv...
// Puts the pictures listed in the indexes (the simulator's shots.tsv) on one
// sheet, each with its caption, in the order listed.
#include <iostream>
#include <string>
#include <vector>

#include "ContactSheet.h"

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
