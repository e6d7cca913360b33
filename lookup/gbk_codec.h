// SPDX-License-Identifier: Apache-2.0
#pragma once
// The engine's edge speaks UTF-8 and its inner form is GBK: the conversions
// between them, from a table of every GBK character that the build makes.
// Portable, no I/O; a codec is unchanged once made and may be shared by threads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

struct Utf8Char {
    char32_t code;     // kNoCharacter for a byte that starts no UTF-8 character
    std::size_t size;  // bytes; 1 for such a byte
};

// The character at byte `i` of `text`, by the rules of UTF-8: no overlong
// forms, no surrogates, nothing past U+10FFFF. Inline: the scanner of free
// text asks it of every character.
inline Utf8Char DecodeUtf8(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return {lead, 1};
    std::size_t size = 0;
    char32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kNoCharacter, 1};
    }
    if (i + size > text.size()) return {kNoCharacter, 1};
    for (std::size_t k = 1; k < size; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        const bool continues = k == 1 ? byte >= low && byte <= high : byte >= 0x80 && byte <= 0xBF;
        if (!continues) return {kNoCharacter, 1};
        code = code << 6 | (byte & 0x3F);
    }
    return {code, size};
}

// Whether all of `text` is UTF-8 by DecodeUtf8's rules.
inline bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8(text, i);
        if (c.code == kNoCharacter) return false;
        i += c.size;
    }
    return true;
}

class GbkCodec {
public:
    GbkCodec();

    enum class Result { Converted, InvalidUtf8, NotGbk };
    // Replaces `gbk` with the UTF-8 `utf8` converted; on failure `gbk` holds
    // what came before the first sequence that is no UTF-8 or no GBK character.
    Result ToGbk(std::string_view utf8, std::string& gbk) const;
    // The same for text held as code points, one per `Unit` (as Python holds a
    // str: 1, 2 or 4 bytes a character); a surrogate is no character, as in
    // UTF-8. Written to `gbk`, which has room for two bytes a character, and
    // not into a string: one character at a time, a string's bookkeeping would
    // cost more than the conversion. `size` is set to the bytes written.
    template <class Unit>
    Result ToGbk(const Unit* codes, std::size_t count, char* gbk, std::size_t& size) const {
        size = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const auto code = static_cast<char32_t>(codes[i]);
            if (code < 0x80) {
                gbk[size++] = static_cast<char>(code);
                continue;
            }
            if (code >= 0xD800 && code <= 0xDFFF) return Result::InvalidUtf8;
            const std::uint16_t bytes = GbkOf(code);
            if (bytes == 0) return Result::NotGbk;
            gbk[size++] = static_cast<char>(bytes >> 8);
            gbk[size++] = static_cast<char>(bytes & 0xFF);
        }
        return Result::Converted;
    }
    // Appends GBK `gbk` to `utf8`; a byte sequence that is no GBK character comes out as "?".
    void AppendUtf8(std::string_view gbk, std::string& utf8) const;
    // The same into UTF-16, for the window's text; false when some sequence was no GBK character.
    static bool AppendUtf16(std::string_view gbk, std::u16string& utf16);
    // Replaces `gbk` with UTF-16 `utf16` converted: each character that GBK
    // cannot hold (a surrogate pair, or a lone surrogate, too) becomes one "?",
    // and the result is then false.
    bool Utf16ToGbk(std::u16string_view utf16, std::string& gbk) const;
    // The most bytes that `gbk_size` bytes of GBK take as UTF-8.
    static constexpr std::size_t MaxUtf8Size(std::size_t gbk_size) { return gbk_size * 3 / 2 + 1; }
    // Writes GBK `gbk` as UTF-8 at `to`, which has room for MaxUtf8Size(gbk.size())
    // bytes, as AppendUtf8 does; returns the end of what it wrote.
    static char* WriteUtf8(std::string_view gbk, char* to);
    // The code point of the double-byte GBK character `lead` `trail`; 0 when
    // the pair is none.
    static char16_t UnicodeOf(unsigned char lead, unsigned char trail);
    // The GBK bytes of a character, lead byte << 8 | trail byte, or the byte
    // itself below 0x80; 0 for a character that GBK cannot hold.
    // Inline: every conversion asks it of each character.
    std::uint16_t GbkOf(char32_t code) const {
        if (code < 0x80) return static_cast<std::uint16_t>(code);
        return code < from_unicode_.size() ? from_unicode_[code] : 0;
    }

private:
    std::vector<std::uint16_t> from_unicode_;  // by code point of the basic plane
};

}  // namespace varnel
