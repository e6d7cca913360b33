// SPDX-License-Identifier: Apache-2.0
#include "gbk_codec.h"

#include <iterator>

namespace varnel {
namespace {

constexpr unsigned kFirstLead = 0x81, kFirstTrail = 0x40, kTrails = 0xFF - kFirstTrail;

// The code point of each double-byte character, by (lead - 0x81) * 191 + trail - 0x40; 0 for none.
constexpr std::uint16_t kUnicodeOfGbk[] = {
#include "gbk_codes.inc"
};

char* WriteCodePoint(char32_t code, char* to) {
    if (code < 0x80) {
        *to++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *to++ = static_cast<char>(0xC0 | code >> 6);
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *to++ = static_cast<char>(0xE0 | code >> 12);
        *to++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return to;
}

// The character at byte `i` of GBK text: its code point and its bytes; "?"
// and one byte for a byte that starts no GBK character.
struct GbkChar {
    char16_t code;
    std::size_t size;
    bool valid;
};

GbkChar DecodeGbk(std::string_view gbk, std::size_t i) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    if (lead < 0x80) return {lead, 1, true};
    const char16_t code = i + 1 < gbk.size() ? GbkCodec::UnicodeOf(lead, static_cast<unsigned char>(gbk[i + 1])) : 0;
    if (code == 0) return {u'?', 1, false};
    return {code, 2, true};
}

}  // namespace

GbkCodec::GbkCodec() : from_unicode_(0x10000) {
    for (unsigned i = 0; i < std::size(kUnicodeOfGbk); ++i) {
        if (kUnicodeOfGbk[i] == 0) continue;
        from_unicode_[kUnicodeOfGbk[i]] =
            static_cast<std::uint16_t>((kFirstLead + i / kTrails) << 8 | (kFirstTrail + i % kTrails));
    }
}

GbkCodec::Result GbkCodec::ToGbk(std::string_view utf8, std::string& gbk) const {
    // Written in place: no character takes more bytes in GBK than in UTF-8.
    gbk.resize(utf8.size());
    char* to = gbk.data();
    Result result = Result::Converted;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            *to++ = static_cast<char>(byte);
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8(utf8, i);
        const std::uint16_t bytes = c.code == kNoCharacter ? 0 : GbkOf(c.code);
        if (bytes == 0) {
            result = c.code == kNoCharacter ? Result::InvalidUtf8 : Result::NotGbk;
            break;
        }
        *to++ = static_cast<char>(bytes >> 8);
        *to++ = static_cast<char>(bytes & 0xFF);
        i += c.size;
    }
    gbk.resize(to - gbk.data());
    return result;
}

char16_t GbkCodec::UnicodeOf(unsigned char lead, unsigned char trail) {
    if (lead < kFirstLead || lead > 0xFE || trail < kFirstTrail || trail > 0xFE) return 0;
    return kUnicodeOfGbk[(lead - kFirstLead) * kTrails + trail - kFirstTrail];
}

void GbkCodec::AppendUtf8(std::string_view gbk, std::string& utf8) const {
    const std::size_t start = utf8.size();
    utf8.resize(start + MaxUtf8Size(gbk.size()));
    utf8.resize(WriteUtf8(gbk, utf8.data() + start) - utf8.data());
}

char* GbkCodec::WriteUtf8(std::string_view gbk, char* to) {
    for (std::size_t i = 0; i < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80) {
            *to++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        const GbkChar c = DecodeGbk(gbk, i);
        to = WriteCodePoint(c.code, to);
        i += c.size;
    }
    return to;
}

bool GbkCodec::AppendUtf16(std::string_view gbk, std::u16string& utf16) {
    bool exact = true;
    for (std::size_t i = 0; i < gbk.size();) {
        const GbkChar c = DecodeGbk(gbk, i);
        utf16.push_back(c.code);
        exact = exact && c.valid;
        i += c.size;
    }
    return exact;
}

bool GbkCodec::Utf16ToGbk(std::u16string_view utf16, std::string& gbk) const {
    gbk.clear();
    bool exact = true;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit < 0x80) {
            gbk.push_back(static_cast<char>(unit));
            continue;
        }
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        const std::uint16_t bytes = surrogate ? 0 : GbkOf(unit);
        if (bytes != 0) {
            gbk.push_back(static_cast<char>(bytes >> 8));
            gbk.push_back(static_cast<char>(bytes & 0xFF));
            continue;
        }
        gbk.push_back('?');
        exact = false;
        // A pair is one character.
        if (unit <= 0xDBFF && surrogate && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            ++i;
        }
    }
    return exact;
}

}  // namespace varnel
