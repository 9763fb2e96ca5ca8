#include "TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace VunaSim { namespace {

TEST(TerminalTextTest, ControlCharactersBecomeVisibleEscapes)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text, 42 % [ok]", "plain text, 42 % [ok]"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"line\nforged", "line\\nforged"},
        {"a\rb\tc", "a\\rb\\tc"},
        // A terminal's escapes: clear the screen, set the window's title, ring.
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"del\x7f", "del\\x7f"},
        // C1 controls (CSI is U+009B) and raw bytes that are no UTF-8.
        {"\xc2\x9b" "31m", "\\u009b31m"},
        {"\xc2\x85", "\\u0085"},
        {"\x9b" "31m", "\\x9b31m"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc0\xaf", "\\xc0\\xaf"},              // an overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},     // a lone surrogate
        {"cut \xe2\x82", "cut \\xe2\\x82"},      // a sequence cut short
        {"back\\slash", "back\\\\slash"},        // so that an escape cannot be faked
        {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, EscapeControls(c.text)) << c.shown;
    }
}

TEST(TerminalTextTest, WhatIsShownHoldsNoControlByteWhateverCameIn)
{
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
        every += "\xc2";
        every += static_cast<char>(byte);
    }
    const std::string shown = EscapeControls(every);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(shown[i]);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7f) << "byte " << static_cast<int>(byte) << " at " << i;
        if (byte == 0xc2 && i + 1 < shown.size()) {
            const unsigned char next = static_cast<unsigned char>(shown[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next < 0xa0) << "a C1 control at " << i;
        }
    }
}

}}  // namespace VunaSim
