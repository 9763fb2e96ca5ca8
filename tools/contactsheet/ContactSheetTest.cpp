/*
 * Checks ContactSheet's index reading and sheet drawing with gtest, each test in its own temporary
 * folder that SetUp makes and TearDown removes. Test pictures are solid-colour PNGs drawn with
 * cairo. The written sheet is read back with cairo and probed pixel by pixel at points worked out
 * from the layout. One test covers parsing and a missing index, one keeps pictures inside the
 * index's folder, one checks cell geometry and scaling, and one covers the failures of Write.
 */
#include "ContactSheet.h"

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(TAVRO_ADDRESS_SANITIZER)
// Pango, cairo and fontconfig keep their font caches for the whole process;
// the leak checker is told that what they keep is theirs.
extern "C" const char* __lsan_default_suppressions()
{
    // Each line is an "leak:PATTERN" rule; the leak checker drops any leak whose stack passes
    // through a library matching the pattern.
    return "leak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\n";
}
#endif

namespace {

class ContactSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the six X's in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/contact-sheet-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_folder + "'").c_str()); }

    // A picture of one colour.
    std::string MakePicture(const std::string& name, int width, int height, double r, double g, double b)
    {
        const std::string path = m_folder + "/" + name;
        // RGB24 keeps each pixel in 32 bits with the top byte unused, which is why PixelAt masks
        // it away.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_paint(cr);
        cairo_destroy(cr);
        // EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(surface, path.c_str()));
        cairo_surface_destroy(surface);
        return path;
    }

    std::string m_folder;
};

// Gives the pixel at (x, y) as 0xRRGGBB: rows are found by stride because they may be padded, and
// each pixel is read as one native-endian 32-bit word as cairo stores it. x and y must lie inside
// the surface.
std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffffu;
}

TEST_F(ContactSheetTest, TheIndexNamesPicturesBesideItInOrder)
{
    // A CRLF line, an empty line and a line with no tab: the CR must be dropped, the empty line
    // skipped, and the tab-less line give an empty caption.
    std::ofstream(m_folder + "/shots.tsv") << "01-text.png\tThe first ad: a text ad\r\n\n02-image.png\n";
    std::vector<ContactSheet::Entry> entries;
    std::string error;
    ASSERT_TRUE(ContactSheet::ReadIndex(m_folder + "/shots.tsv", entries, error)) << error;
    ASSERT_EQ(2u, entries.size());
    // Picture names come back joined to the index's folder.
    EXPECT_EQ(m_folder + "/01-text.png", entries[0].picture);
    EXPECT_EQ("The first ad: a text ad", entries[0].caption);
    EXPECT_EQ(m_folder + "/02-image.png", entries[1].picture);
    EXPECT_EQ("", entries[1].caption);

    EXPECT_FALSE(ContactSheet::ReadIndex(m_folder + "/missing.tsv", entries, error));
    // The message names the index that could not be read.
    EXPECT_NE(std::string::npos, error.find("missing.tsv")) << error;
}

// A forged index (a caption that carried a line break, say) cannot make the
// sheet read a picture from anywhere but the shots folder.
TEST_F(ContactSheetTest, TheIndexCannotNameAPictureOutsideItsFolder)
{
    // A second folder beside the test folder, the target that escaping links point at.
    char outsidePattern[] = "/tmp/contact-sheet-outside-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(outsidePattern));
    const std::string outside = outsidePattern;
    std::ofstream(outside + "/secret.png") << "not for the sheet";
    ASSERT_EQ(0, mkdir((m_folder + "/shots").c_str(), 0700));
    // One link leads to a file outside and one to a folder outside; both must be refused although
    // their names look local.
    ASSERT_EQ(0, symlink((outside + "/secret.png").c_str(), (m_folder + "/shots/link-out.png").c_str()));
    ASSERT_EQ(0, symlink(outside.c_str(), (m_folder + "/shots/folder-out").c_str()));
    MakePicture("shots/inside.png", 4, 4, 0, 0, 0);
    // A relative link whose target stays inside the shots folder.
    ASSERT_EQ(0, symlink("inside.png", (m_folder + "/shots/link-in.png").c_str()));
    MakePicture("beside.png", 4, 4, 0, 0, 0);

    const std::string index = m_folder + "/shots/shots.tsv";
    // Refused in turn: an absolute path, ".." escapes (direct, through a subfolder, and bare),
    // both outward links, a name with an ESC control character, and an empty name from a line that
    // starts with a tab.
    const std::string refused[] = {
        outside + "/secret.png",
        "../beside.png",
        "sub/../../beside.png",
        "..",
        "link-out.png",
        "folder-out/secret.png",
        "inside\x1b.png",
        "\tNo name",
    };
    for (const std::string& name : refused) {
        std::ofstream(index) << "inside.png\tFine\n" << name << "\tForged\n";
        std::vector<ContactSheet::Entry> entries;
        std::string error;
        EXPECT_FALSE(ContactSheet::ReadIndex(index, entries, error)) << name;
        EXPECT_NE(std::string::npos, error.find("line 2: the picture")) << name << ": " << error;
        EXPECT_NE(std::string::npos, error.find("is not a file inside the index's folder")) << error;
        // The refused name may appear in the message, but not with its raw control character.
        EXPECT_EQ(std::string::npos, error.find('\x1b')) << "the message echoes a control character";
    }

    // Links that stay inside, and a picture not made yet, are fine.
    std::ofstream(index) << "inside.png\tA\nlink-in.png\tB\nlater.png\tC\n";
    std::vector<ContactSheet::Entry> entries;
    std::string error;
    // later.png does not exist yet, so ReadIndex accepts names without requiring the file.
    ASSERT_TRUE(ContactSheet::ReadIndex(index, entries, error)) << error;
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ(m_folder + "/shots/inside.png", entries[0].picture);
    // The inside link comes back as the path of its target, not as link-in.png.
    EXPECT_EQ(m_folder + "/shots/inside.png", entries[1].picture);
    EXPECT_EQ(m_folder + "/shots/later.png", entries[2].picture);
    std::system(("rm -rf '" + outside + "'").c_str());
}

TEST_F(ContactSheetTest, EachPictureSitsInItsCellWithItsCaptionUnderIt)
{
    // A tall red and a wide blue picture, larger than the cell, on a
    // two-column sheet.
    const std::vector<ContactSheet::Entry> entries = {
        {MakePicture("tall.png", 120, 200, 1, 0, 0), "Portrait"},
        {MakePicture("wide.png", 200, 120, 0, 0, 1), "Landscape"},
        {MakePicture("small.png", 20, 20, 0, 1, 0), "Small"},
    };
    // Three entries in two columns give two rows, which fixes the sheet size checked below.
    ContactSheet::Layout layout;
    layout.columns = 2;
    layout.cell = 100;
    layout.captionHeight = 40;
    layout.gap = 10;
    layout.titleHeight = 30;
    const std::string output = m_folder + "/sheet.png";
    std::string error;
    ASSERT_TRUE(ContactSheet::Write(entries, "A run", layout, output, error)) << error;

    cairo_surface_t* sheet = cairo_image_surface_create_from_png(output.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(sheet));
    // Width is columns × (cell + gap) + gap: 2 × 110 + 10 = 230.
    EXPECT_EQ(2 * (100 + 10) + 10, cairo_image_surface_get_width(sheet));
    // Height is title + rows × (cell + caption + gap) + gap: 30 + 2 × 150 + 10 = 340.
    EXPECT_EQ(30 + 2 * (100 + 40 + 10) + 10, cairo_image_surface_get_height(sheet));
    // The tall picture scaled to 60x100 in the first cell, the wide one to
    // 100x60 at the bottom of the second, the small one kept at its size.
    EXPECT_EQ(0xff0000u, PixelAt(sheet, 10 + 50, 30 + 50));
    // The first cell starts at (10, 30); a tall picture scaled to 60 wide and centred covers x
    // 30..90, so x = 15 must be background.
    EXPECT_NE(0xff0000u, PixelAt(sheet, 10 + 5, 30 + 50)) << "the tall picture was not scaled to its box";
    // The second cell starts at x = 10 + 110 = 120; scaled to 100×60 and set at the bottom, the
    // picture covers y 70..130.
    EXPECT_EQ(0x0000ffu, PixelAt(sheet, 120 + 50, 30 + 80));
    EXPECT_NE(0x0000ffu, PixelAt(sheet, 120 + 50, 30 + 20)) << "the wide picture does not sit at the bottom";
    // The second row starts at y = 30 + 150 = 180; a 20×20 picture at the bottom, centred, covers
    // x 50..70 and y 260..280.
    EXPECT_EQ(0x00ff00u, PixelAt(sheet, 10 + 50, 180 + 90));
    EXPECT_NE(0x00ff00u, PixelAt(sheet, 10 + 50, 180 + 50)) << "a small picture was scaled up";
    // Some caption text is drawn under the first picture.
    bool dark = false;
    // The caption band is y 130..170 below the first cell; a blue byte under 0x60 there counts as
    // dark text, since the red picture above ends at y 130.
    for (int y = 30 + 100; y < 30 + 140 && !dark; ++y) {
        for (int x = 10; x < 110 && !dark; ++x) {
            dark = (PixelAt(sheet, x, y) & 0xff) < 0x60;
        }
    }
    EXPECT_TRUE(dark) << "no caption under the first picture";
    cairo_surface_destroy(sheet);
}

TEST_F(ContactSheetTest, AMissingPictureOrNoPictureIsAnError)
{
    std::string error;
    const std::string output = m_folder + "/sheet.png";
    // A missing picture fails, and the message names it.
    EXPECT_FALSE(
        ContactSheet::Write({{m_folder + "/gone.png", "Gone"}}, "A run", ContactSheet::Layout(), output, error));
    EXPECT_NE(std::string::npos, error.find("gone.png")) << error;
    // An empty entry list is refused.
    EXPECT_FALSE(ContactSheet::Write({}, "A run", ContactSheet::Layout(), output, error));
    // An output path in a folder that does not exist makes the write fail.
    EXPECT_FALSE(ContactSheet::Write({{MakePicture("a.png", 10, 10, 0, 0, 0), "A"}}, "A run", ContactSheet::Layout(),
                                     m_folder + "/no/such/folder/sheet.png", error));
}

}  // namespace
