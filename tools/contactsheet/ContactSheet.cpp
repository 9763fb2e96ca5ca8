/*
 * Makes a contact sheet PNG in two steps. ReadIndex turns an index file of "picture<TAB>caption"
 * lines into entries, resolving each picture inside the index's folder and refusing names that
 * would reach outside it. Write lays the entries in a grid under a title, draws each PNG scaled
 * down to its cell with a frame and a numbered caption, and saves the result. Both report the
 * first failure through error and return false. Cairo and Pango objects are held in ToolsCairo
 * handles, so every return frees them.
 */
#include "ContactSheet.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include "CairoHandles.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace ContactSheet {

namespace {

using ToolsCairo::Surface;

// The trailing slash is kept so that folder + name forms a path: "a/b/index.txt" gives "a/b/", and
// "index.txt" gives "".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Text centred in a box of the given width, wrapped at word boundaries, cut
// with an ellipsis after maxHeight pixels.
void DrawText(cairo_t* cr, const std::string& text, double x, double y, int width, int maxHeight, const char* fontName)
{
    // Widths and heights are in Pango units, hence the multiplication by PANGO_SCALE. The layout
    // and font are freed when the handles leave scope.
    ToolsCairo::Layout layout(pango_cairo_create_layout(cr));
    ToolsCairo::Font font(pango_font_description_from_string(fontName));
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_width(layout.get(), width * PANGO_SCALE);
    pango_layout_set_height(layout.get(), maxHeight * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
}

// The name with every byte that is no printable ASCII as '?', for messages.
std::string Printable(const std::string& name)
{
    std::string shown = name;
    for (char& c : shown) {
        // Every byte from 0x7f up becomes '?', UTF-8 bytes included.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            c = '?';
        }
    }
    return shown;
}

// An index is only a list of names: it may not send the sheet to read a
// file elsewhere (an absolute path, "..", a control character, or a link
// that leads out of the folder). A picture that is not there yet keeps its
// plain path, and reading it fails later with its name.
bool FindPictureInside(const std::string& folder, const std::string& name, std::string& path)
{
    // Comparing with Printable(name) refuses any control character and any non-ASCII byte in a
    // name.
    if (name.empty() || name[0] == '/' || Printable(name) != name) {
        return false;
    }
    std::size_t start = 0;
    // Each '/'-separated segment is compared with ".." exactly, so "a/../b" is refused while
    // "a..b" passes. Using <= also checks the last segment.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (name.compare(start, slash - start, "..") == 0) {
            return false;
        }
        start = slash + 1;
    }
    path = folder + name;
    // realpath follows links. Only a missing file (ENOENT) is accepted unresolved; any other error
    // refuses the name.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return errno == ENOENT;
    }
    const std::string real(resolved);
    std::free(resolved);
    // An empty folder means the current directory.
    char* resolvedFolder = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (resolvedFolder == nullptr) {
        return false;
    }
    // The added '/' stops "/pics" from accepting "/pics2/x", and refuses a name that resolves to
    // the folder itself.
    const std::string realFolder = std::string(resolvedFolder) + "/";
    std::free(resolvedFolder);
    if (real.compare(0, realFolder.size(), realFolder) != 0) {
        return false;
    }
    path = real;
    return true;
}

}  // namespace

bool ReadIndex(const std::string& indexPath, std::vector<Entry>& entries, std::string& error)
{
    std::ifstream index(indexPath);
    if (!index) {
        error = "cannot read " + indexPath;
        return false;
    }
    // entries is appended to, not cleared, and lines read before a failing one stay in it.
    const std::string folder = FolderOf(indexPath);
    std::string line;
    int number = 0;
    while (std::getline(index, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines still advance number, so messages give the file's own line numbers.
        if (line.empty()) {
            continue;
        }
        // Without a tab, the whole line is the name and the caption is empty.
        const std::size_t tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        Entry entry;
        if (!FindPictureInside(folder, name, entry.picture)) {
            error = indexPath + " line " + std::to_string(number) + ": the picture \"" + Printable(name) +
                    "\" is not a file inside the index's folder";
            return false;
        }
        entry.caption = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        entries.push_back(entry);
    }
    return true;
}

bool Write(const std::vector<Entry>& entries, const std::string& title, const Layout& layout,
           const std::string& outputPath, std::string& error)
{
    if (entries.empty()) {
        error = "no pictures to put on the sheet";
        return false;
    }
    // Columns never exceed the entry count and are at least 1. With 7 entries and 3 columns, rows
    // = (7 + 2) / 3 = 3.
    const int columns = std::max(1, std::min(layout.columns, static_cast<int>(entries.size())));
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    const int cellWidth = layout.cell + layout.gap;
    const int cellHeight = layout.cell + layout.captionHeight + layout.gap;
    // Each cell carries a gap on its right, plus one gap on the left edge: 3 columns of cell 200
    // and gap 20 give 3 * 220 + 20 = 680.
    const int width = columns * cellWidth + layout.gap;
    const int height = layout.titleHeight + rows * cellHeight + layout.gap;

    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    ToolsCairo::Context cr(cairo_create(sheet.get()));
    cairo_set_source_rgb(cr.get(), 0.93, 0.93, 0.94);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.12);
    DrawText(cr.get(), title, layout.gap, layout.gap * 0.6, width - 2 * layout.gap, layout.titleHeight,
             "DejaVu Sans Bold 18px");

    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A picture that cannot be read ends the call before any output is written.
        Surface picture(cairo_image_surface_create_from_png(entries[i].picture.c_str()));
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
            error = "cannot read the picture " + entries[i].picture;
            return false;
        }
        const int pictureWidth = cairo_image_surface_get_width(picture.get());
        const int pictureHeight = cairo_image_surface_get_height(picture.get());
        // The scale never enlarges. A 400 by 200 picture in a 200 cell scales by 0.5 to 200 by
        // 100, so x adds 0 and y adds 100.
        const double scale = std::min(1.0, std::min(static_cast<double>(layout.cell) / pictureWidth,
                                                    static_cast<double>(layout.cell) / pictureHeight));
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const double cellX = layout.gap + column * cellWidth;
        const double cellY = layout.titleHeight + row * cellHeight;
        // Centred at the bottom of its box, so that captions line up.
        const double x = cellX + (layout.cell - pictureWidth * scale) / 2;
        const double y = cellY + (layout.cell - pictureHeight * scale);

        // save and restore keep the translate and scale from carrying over to the caption and the
        // next picture.
        cairo_save(cr.get());
        cairo_set_source_rgb(cr.get(), 0.35, 0.35, 0.38);
        // The frame is filled first, 2 pixels wider on each side, so the picture painted over it
        // leaves a border.
        cairo_rectangle(cr.get(), x - 2, y - 2, pictureWidth * scale + 4, pictureHeight * scale + 4);
        cairo_fill(cr.get());
        cairo_translate(cr.get(), x, y);
        cairo_scale(cr.get(), scale, scale);
        cairo_set_source_surface(cr.get(), picture.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
        cairo_restore(cr.get());

        cairo_set_source_rgb(cr.get(), 0.1, 0.1, 0.12);
        // Captions are numbered from 1 and start 6 pixels below the cell, so 6 is taken from their
        // height.
        DrawText(cr.get(), std::to_string(i + 1) + ". " + entries[i].caption, cellX, cellY + layout.cell + 6,
                 layout.cell, layout.captionHeight - 6, "DejaVu Sans 12px");
    }
    // The surface is flushed so that all drawing is finished before it is saved.
    cairo_surface_flush(sheet.get());
    if (cairo_surface_write_to_png(sheet.get(), outputPath.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + outputPath;
        return false;
    }
    return true;
}

}  // namespace ContactSheet
