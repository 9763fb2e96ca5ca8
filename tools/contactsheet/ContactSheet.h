#pragma once
// One picture that shows a whole run at a glance: the screens a run saved,
// in order, each scaled into a cell of a grid with its caption under it,
// and a title above the grid.

#include <string>
#include <vector>

namespace ContactSheet {

struct Entry {
    std::string picture;  // a PNG file
    std::string caption;
};

// The entries of a "NAME.png<TAB>caption" index, one per line; pictures are
// named relative to the index's folder and must lie inside it (no absolute
// path, no "..", no link leading out). False with a message when the index
// cannot be read or names a picture outside; a line without a tab names its
// picture with no caption.
bool ReadIndex(const std::string& indexPath, std::vector<Entry>& entries, std::string& error);

struct Layout {
    int columns = 6;
    int cell = 320;          // pictures are scaled (never up) to fit a cell×cell box
    int captionHeight = 64;  // room for three lines of caption
    int gap = 20;
    int titleHeight = 56;
};

// Draws the sheet and saves it as PNG. False with a message when a picture
// cannot be read or the sheet cannot be written.
bool Write(const std::vector<Entry>& entries, const std::string& title, const Layout& layout,
           const std::string& outputPath, std::string& error);

}  // namespace ContactSheet
