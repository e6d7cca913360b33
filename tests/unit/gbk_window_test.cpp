// SPDX-License-Identifier: Apache-2.0
// The window's conversion between GBK and the UTF-16 of the "W" functions is
// the engine's table: every GBK character both ways, and what lies outside
// GBK becomes "?", where the system's code page 936 would have read a
// user-defined code, a one-byte euro sign or a look-alike ("²" as "2").
#include <gtest/gtest.h>

#include <string>

#include "gbk/gbk.h"
#include "lookup/gbk_codec.h"

namespace {

TEST(WindowGbkTest, ReadsAndWritesEveryGbkCharacterAsTheEngineTable) {
    int characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t table = varnel::GbkCodec::UnicodeOf(lead, trail);
            std::wstring wide;
            const bool read = gbk::GbkToWide(std::string_view(pair, 2), wide);
            if (table == 0) {
                // A "?" for the lead byte; the trail byte is read on its own.
                const wchar_t alone = trail < 0x80 ? static_cast<wchar_t>(trail) : L'?';
                ASSERT_FALSE(read) << std::hex << lead << ' ' << trail;
                ASSERT_TRUE(wide == std::wstring({L'?', alone})) << std::hex << lead << ' ' << trail;
                continue;
            }
            ++characters;
            ASSERT_TRUE(read) << std::hex << lead << ' ' << trail;
            ASSERT_EQ(wide, std::wstring(1, static_cast<wchar_t>(table))) << std::hex << lead << ' ' << trail;
            std::string back;
            EXPECT_TRUE(gbk::WideToGbk(wide, back));
            EXPECT_EQ(back, std::string(pair, 2));
        }
    }
    EXPECT_EQ(characters, 21791);  // the double-byte characters of GBK
}

TEST(WindowGbkTest, WritesAQuestionMarkForEachCharacterOutsideGbk) {
    const struct {
        const char* name;
        std::wstring wide;
        std::string gbk;
    } cases[] = {
        {"a superscript two, which code page 936 reads as 2", L"沪A1234\x00B2", "沪A1234?"},
        {"the euro sign, one byte in code page 936", L"\x20AC" L"5", "?5"},
        {"a private-use character, a user-defined code in code page 936", L"\xE000" L"A", "?A"},
        {"a pair of surrogates", L"沪\xD83D\xDE00" L"A", "沪?A"},
        {"a lone surrogate", L"A\xDC00" L"B", "A?B"},
    };
    for (const auto& c : cases) {
        std::string gbk;
        EXPECT_FALSE(gbk::WideToGbk(c.wide, gbk)) << c.name;
        EXPECT_EQ(gbk, c.gbk) << c.name;
        EXPECT_EQ(gbk::Narrow(c.wide), c.gbk) << c.name;
    }
    std::wstring wide;
    EXPECT_FALSE(gbk::GbkToWide("\x80" "5", wide));
    EXPECT_TRUE(wide == L"?5");
}

}  // namespace
