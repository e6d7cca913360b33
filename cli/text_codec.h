// SPDX-License-Identifier: Apache-2.0
#pragma once
// Conversion between the console's encoding (UTF-8 or GBK) and the GBK text of
// the search. The conversions themselves are the platform's (iconv, or the
// Windows code-page functions); GBK output is mapped through a table built once
// from them, so that converting a line costs a lookup per character. UTF-8
// input is converted a character at a time, each character by the platform
// the first time it is seen and from a table after that.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::cli {

enum class Encoding { Utf8, Gbk };

class TextCodec {
public:
    explicit TextCodec(Encoding encoding);

    Encoding encoding() const { return encoding_; }

    // Replaces `gbk` with `text` converted to GBK. False when `text` is not valid
    // in the console's encoding or holds a character that GBK cannot hold.
    bool ToGbk(std::string_view text, std::string& gbk) const;

    // Appends GBK `text` to `out` in the console's encoding; a byte sequence that
    // is no GBK character comes out as "?".
    void AppendFromGbk(std::string_view text, std::string& out) const;

    // The most bytes that `gbk_size` bytes of GBK take in the console's encoding.
    static constexpr std::size_t MaxFromGbk(std::size_t gbk_size) { return gbk_size * 3 / 2 + 1; }
    // Writes GBK `text` in the console's encoding at `to`, which has room for
    // MaxFromGbk(text.size()) bytes, as AppendFromGbk does; returns the end of what it wrote.
    char* FromGbk(std::string_view text, char* to) const;

    // A place in GBK text and the same place in the UTF-8 that FromGbk makes of it.
    struct Place {
        std::size_t gbk = 0, utf8 = 0;
    };
    // The place in `gbk` whose UTF-8 offset is `utf8`, found by going on from
    // `from`, a place before it (a character's start in both).
    Place GbkPlace(std::string_view gbk, Place from, std::size_t utf8) const;

private:
    struct Utf8Char {
        char bytes[4];
        std::uint8_t size;  // 0: the code is no GBK character
    };
    const Utf8Char& DoubleByte(unsigned char lead, unsigned char trail) const;
    bool Utf8ToGbk(std::string_view utf8, std::string& gbk) const;

    struct GbkChar {
        enum class State : std::uint8_t { Unknown, Valid, Invalid, Platform } state;
        std::uint8_t size;
        char bytes[2];
    };

    Encoding encoding_;
    std::vector<Utf8Char> double_byte_;
    // UTF-8 characters of two and three bytes, by their payload bits; filled as they are met.
    mutable std::vector<GbkChar> from_utf8_;
};

// `text`, in `codec`'s encoding, as UTF-8: itself, or converted from GBK into
// `buffer`, a byte that is no GBK character becoming "?".
std::string_view TextAsUtf8(std::string_view text, const TextCodec& codec, const TextCodec& utf8, std::string& buffer);

}  // namespace varnel::cli
