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

void AppendCodePoint(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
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
    gbk.clear();
    gbk.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            gbk += static_cast<char>(byte);
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8(utf8, i);
        if (c.code == kNoCharacter) return Result::InvalidUtf8;
        const std::uint16_t bytes = GbkOf(c.code);
        if (bytes == 0) return Result::NotGbk;
        gbk += static_cast<char>(bytes >> 8);
        gbk += static_cast<char>(bytes & 0xFF);
        i += c.size;
    }
    return Result::Converted;
}

void GbkCodec::AppendUtf8(std::string_view gbk, std::string& utf8) const {
    for (std::size_t i = 0; i < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80) {
            utf8 += static_cast<char>(lead);
            ++i;
            continue;
        }
        const auto trail = i + 1 < gbk.size() ? static_cast<unsigned char>(gbk[i + 1]) : 0u;
        const std::uint16_t code = lead >= kFirstLead && lead <= 0xFE && trail >= kFirstTrail && trail <= 0xFE
                                       ? kUnicodeOfGbk[(lead - kFirstLead) * kTrails + trail - kFirstTrail]
                                       : 0;
        if (code == 0) {
            utf8 += '?';
            ++i;
        } else {
            AppendCodePoint(code, utf8);
            i += 2;
        }
    }
}

}  // namespace varnel
