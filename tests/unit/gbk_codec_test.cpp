// SPDX-License-Identifier: Apache-2.0
// UTF-8 at the engine's edge and GBK inside: a table of texts converted both
// ways, and the sequences refused. Narrow literals are GBK; u8 ones UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "lookup/gbk_codec.h"

namespace varnel {
namespace {

const GbkCodec& Codec() {
    static const GbkCodec codec;
    return codec;
}

TEST(GbkCodecTest, ConvertsBothWays) {
    const struct {
        std::string utf8, gbk;
    } cases[] = {
        {"", ""},
        {"A12", "A12"},
        {std::string(u8"沪A0001"), "沪A0001"},
        {std::string(u8"京·Ａ１２　"), "京·Ａ１２　"},      // middle dot, full-width forms, ideographic blank
        {std::string(u8"湖北省襄阳市（2010年）"), "湖北省襄阳市（2010年）"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is a character like any other here
    };
    for (const auto& c : cases) {
        std::string gbk;
        EXPECT_EQ(Codec().ToGbk(c.utf8, gbk), GbkCodec::Result::Converted) << c.utf8;
        EXPECT_EQ(gbk, c.gbk);
        std::string utf8;
        Codec().AppendUtf8(c.gbk, utf8);
        EXPECT_EQ(utf8, c.utf8);
    }
}

TEST(GbkCodecTest, RefusesWhatIsNoUtf8OrNoGbk) {
    const struct {
        std::string utf8;
        GbkCodec::Result result;
        std::string before;  // converted before the refused sequence
    } cases[] = {
        {"A\x80", GbkCodec::Result::InvalidUtf8, "A"},          // a lone continuation byte
        {"A\xC0\xAF", GbkCodec::Result::InvalidUtf8, "A"},      // overlong "/"
        {"\xED\xA0\x80", GbkCodec::Result::InvalidUtf8, ""},    // a surrogate
        {"\xE6\xB2", GbkCodec::Result::InvalidUtf8, ""},        // cut short
        {"\xF4\x90\x80\x80", GbkCodec::Result::InvalidUtf8, ""},  // past U+10FFFF
        {std::string(u8"沪•"), GbkCodec::Result::NotGbk, "沪"},        // U+2022 is no GBK character
        {std::string(u8"😀"), GbkCodec::Result::NotGbk, ""},
    };
    for (const auto& c : cases) {
        std::string gbk = "left over";
        EXPECT_EQ(Codec().ToGbk(c.utf8, gbk), c.result) << c.utf8;
        EXPECT_EQ(gbk, c.before);
    }
}

// Text held as code points converts as its UTF-8 does, whatever the width of
// its units: Python holds a str in 1, 2 or 4 bytes a character.
TEST(GbkCodecTest, ConvertsCodePointsAsTheirUtf8) {
    const struct {
        std::u32string codes;
        GbkCodec::Result result;
        std::string gbk;  // converted, or converted before the refused character
    } cases[] = {
        {U"", GbkCodec::Result::Converted, ""},
        {U"A1\u00B7", GbkCodec::Result::Converted, "A1·"},  // within one byte a character
        {std::u32string(U"a\0b", 3), GbkCodec::Result::Converted, std::string("a\0b", 3)},
        {U"沪A0001", GbkCodec::Result::Converted, "沪A0001"},
        {U"京·Ａ１２　", GbkCodec::Result::Converted, "京·Ａ１２　"},
        {U"沪\u2022", GbkCodec::Result::NotGbk, "沪"},
        {U"A\U0001F600", GbkCodec::Result::NotGbk, "A"},
        {std::u32string{U'A', 0xD800, U'B'}, GbkCodec::Result::InvalidUtf8, "A"},  // a lone surrogate
    };
    // Each width converted into room for two bytes a character, past which
    // nothing may be written.
    const auto converted = [](const auto& codes, GbkCodec::Result expected) {
        std::string room(codes.size() * 2 + 1, '#');
        std::size_t size = 99;
        EXPECT_EQ(Codec().ToGbk(codes.data(), codes.size(), room.data(), size), expected);
        EXPECT_EQ(room.back(), '#');
        return room.substr(0, size);
    };
    for (const auto& c : cases) {
        EXPECT_EQ(converted(c.codes, c.result), c.gbk);
        if (std::all_of(c.codes.begin(), c.codes.end(), [](char32_t code) { return code <= 0xFFFF; })) {
            EXPECT_EQ(converted(std::u16string(c.codes.begin(), c.codes.end()), c.result), c.gbk);
        }
        if (std::all_of(c.codes.begin(), c.codes.end(), [](char32_t code) { return code <= 0xFF; })) {
            EXPECT_EQ(converted(std::basic_string<unsigned char>(c.codes.begin(), c.codes.end()), c.result), c.gbk);
        }
    }
}

TEST(GbkCodecTest, WritesAQuestionMarkForBytesThatAreNoGbk) {
    const struct {
        std::string gbk, utf8;
    } cases[] = {
        {"\x80", "?"},
        {"A\xB1", "A?"},           // a lead byte at the end
        {"\xB1\x7F", "?\x7F"},     // 0x7F is no trail byte
        {"\xFF\xB1\xB1", "?" + std::string(u8"北")},
    };
    for (const auto& c : cases) {
        std::string utf8;
        Codec().AppendUtf8(c.gbk, utf8);
        EXPECT_EQ(utf8, c.utf8);
    }
}

// UTF-16, the window's: what is no GBK becomes "?", one for each character.
TEST(GbkCodecTest, ConvertsUtf16BothWays) {
    const struct {
        const char* name;
        std::u16string utf16;
        std::string gbk;
        bool exact;  // from UTF-16 to GBK
    } cases[] = {
        {"plain", u"沪A0001", "沪A0001", true},
        {"NUL, middle dot, full width", std::u16string(u"a\0·Ａ", 4), std::string("a\0·Ａ", 6), true},
        {"a superscript, which a code page may read as its digit", u"沪A1234²", "沪A1234?", false},
        {"the euro sign, one byte in code page 936", u"€5", "?5", false},
        {"a private-use character, a user-defined code in code page 936", u"\xE000" u"A", "?A", false},
        {"a pair of surrogates is one character", u"沪😀A", "沪?A", false},
        {"a lone surrogate, high or low", std::u16string({u'A', char16_t(0xD83D), u'B', char16_t(0xDE00)}), "A?B?",
         false},
    };
    for (const auto& c : cases) {
        std::string gbk;
        EXPECT_EQ(Codec().Utf16ToGbk(c.utf16, gbk), c.exact) << c.name;
        EXPECT_EQ(gbk, c.gbk) << c.name;
    }
    const struct {
        std::string gbk;
        std::u16string utf16;
        bool exact;
    } back[] = {
        {"沪A0001", u"沪A0001", true},
        {"\x80", u"?", false},
        {"A\xB1", u"A?", false},
        {"\xAA\xA1", u"??", false},  // the user-defined area is no GBK character: each byte a "?"
        {"\xFF\xB1\xB1", u"?北", false},
    };
    for (const auto& c : back) {
        std::u16string utf16 = u"<";
        EXPECT_EQ(GbkCodec::AppendUtf16(c.gbk, utf16), c.exact);
        EXPECT_TRUE(utf16 == u"<" + c.utf16) << c.gbk;
    }
}

TEST(GbkCodecTest, EveryGbkCharacterComesBackAsItWas) {
    std::size_t characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string gbk = {static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8, back;
            Codec().AppendUtf8(gbk, utf8);
            if (utf8.front() == '?') continue;
            ++characters;
            ASSERT_EQ(Codec().ToGbk(utf8, back), GbkCodec::Result::Converted);
            EXPECT_EQ(back, gbk) << std::hex << lead << " " << trail;
            // And through UTF-16, as the window converts.
            std::u16string utf16;
            ASSERT_TRUE(GbkCodec::AppendUtf16(gbk, utf16));
            ASSERT_TRUE(Codec().Utf16ToGbk(utf16, back));
            EXPECT_EQ(back, gbk) << std::hex << lead << " " << trail;
        }
    }
    EXPECT_EQ(characters, 21791u);  // GBK's double-byte characters
}

}  // namespace
}  // namespace varnel
