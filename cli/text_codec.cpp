// SPDX-License-Identifier: Apache-2.0
#include "text_codec.h"

#include <algorithm>

#include "platform.h"

namespace varnel::cli {
namespace {

constexpr unsigned kFirstLead = 0x81, kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFE;
constexpr unsigned kTrails = kLastTrail - kFirstTrail + 1;

bool InRange(unsigned char byte, unsigned first, unsigned last) { return byte >= first && byte <= last; }

// Whether `gbk` is made of ASCII and double-byte characters only. Code page 936
// gives the euro sign the single byte 0x80, which no GBK text holds: the
// search, the tables and the window all take text as GBK proper.
bool IsDoubleByteGbk(std::string_view gbk) {
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbk[i]);
        if (byte < 0x80) continue;
        if (!InRange(byte, kFirstLead, kLastLead) || i + 1 == gbk.size()) return false;
        const auto trail = static_cast<unsigned char>(gbk[++i]);
        if (!InRange(trail, kFirstTrail, kLastTrail) || trail == 0x7F) return false;
    }
    return true;
}

// The platform's conversion, refused where it yields what is no GBK text.
bool PlatformUtf8ToDoubleByteGbk(std::string_view utf8, std::string& gbk) {
    return PlatformUtf8ToGbk(utf8, gbk) && IsDoubleByteGbk(gbk);
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

TextCodec::TextCodec(Encoding encoding) : encoding_(encoding) {
    double_byte_.resize((kLastLead - kFirstLead + 1) * kTrails);
    std::string utf8;
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            Utf8Char& entry = double_byte_[(lead - kFirstLead) * kTrails + (trail - kFirstTrail)];
            entry.size = 0;
            if (PlatformGbkToUtf8(std::string_view(code, 2), utf8) && !utf8.empty() &&
                utf8.size() <= sizeof entry.bytes && !IsAscii(utf8)) {
                std::copy(utf8.begin(), utf8.end(), entry.bytes);
                entry.size = static_cast<std::uint8_t>(utf8.size());
            }
        }
    }
}

const TextCodec::Utf8Char& TextCodec::DoubleByte(unsigned char lead, unsigned char trail) const {
    return double_byte_[(lead - kFirstLead) * kTrails + (trail - kFirstTrail)];
}

bool TextCodec::Utf8ToGbk(std::string_view utf8, std::string& gbk) const {
    constexpr std::size_t kTwoByteChars = 1 << 11;
    if (from_utf8_.empty()) from_utf8_.resize(kTwoByteChars + (1 << 16), GbkChar{GbkChar::State::Unknown, 0, {}});
    // Written in place: no character takes more bytes in GBK than in UTF-8. A
    // copy sizes the string more cheaply than resize, which fills what it adds.
    gbk.assign(utf8);
    char* to = gbk.data();
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            *to++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        // Anything but a two- or three-byte character (four bytes, a stray byte)
        // goes to the platform, which knows the rules.
        const std::size_t length = lead >= 0xC0 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : 0;
        if (length == 0 || i + length > utf8.size()) return PlatformUtf8ToDoubleByteGbk(utf8, gbk);
        std::size_t index = lead & (length == 2 ? 0x1F : 0x0F);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if (!InRange(next, 0x80, 0xBF)) return PlatformUtf8ToDoubleByteGbk(utf8, gbk);
            index = index << 6 | (next & 0x3F);
        }
        GbkChar& ch = from_utf8_[length == 2 ? index : kTwoByteChars + index];
        if (ch.state == GbkChar::State::Unknown) {
            std::string converted;
            if (!PlatformUtf8ToDoubleByteGbk(utf8.substr(i, length), converted)) {
                ch.state = GbkChar::State::Invalid;
            } else if (converted.empty() || converted.size() > sizeof ch.bytes) {
                ch.state = GbkChar::State::Platform;
            } else {
                ch.state = GbkChar::State::Valid;
                ch.size = static_cast<std::uint8_t>(converted.size());
                std::copy(converted.begin(), converted.end(), ch.bytes);
            }
        }
        if (ch.state == GbkChar::State::Invalid) return false;
        if (ch.state == GbkChar::State::Platform) return PlatformUtf8ToDoubleByteGbk(utf8, gbk);
        to = std::copy(ch.bytes, ch.bytes + ch.size, to);
        i += length;
    }
    gbk.resize(to - gbk.data());
    return true;
}

bool TextCodec::ToGbk(std::string_view text, std::string& gbk) const {
    if (encoding_ == Encoding::Utf8) return Utf8ToGbk(text, gbk);
    // ASCII is the same in both encodings; GBK input is checked character by character.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) continue;
        if (!InRange(byte, kFirstLead, kLastLead) || i + 1 == text.size()) return false;
        const auto trail = static_cast<unsigned char>(text[++i]);
        if (!InRange(trail, kFirstTrail, kLastTrail) || DoubleByte(byte, trail).size == 0) return false;
    }
    gbk.assign(text);
    return true;
}

void TextCodec::AppendFromGbk(std::string_view text, std::string& out) const {
    const std::size_t start = out.size();
    out.resize(start + MaxFromGbk(text.size()));
    out.resize(FromGbk(text, out.data() + start) - out.data());
}

char* TextCodec::FromGbk(std::string_view text, char* to) const {
    if (encoding_ == Encoding::Gbk) return std::copy(text.begin(), text.end(), to);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            *to++ = static_cast<char>(byte);
            continue;
        }
        if (InRange(byte, kFirstLead, kLastLead) && i + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if (InRange(trail, kFirstTrail, kLastTrail)) {
                const Utf8Char& ch = DoubleByte(byte, trail);
                if (ch.size != 0) {
                    to = std::copy(ch.bytes, ch.bytes + ch.size, to);
                    ++i;
                    continue;
                }
            }
        }
        *to++ = '?';
    }
    return to;
}

TextCodec::Place TextCodec::GbkPlace(std::string_view gbk, Place from, std::size_t utf8) const {
    // Character by character as FromGbk converts them.
    while (from.utf8 < utf8 && from.gbk < gbk.size()) {
        const auto byte = static_cast<unsigned char>(gbk[from.gbk]);
        std::size_t gbk_size = 1, utf8_size = 1;
        if (byte >= 0x80 && InRange(byte, kFirstLead, kLastLead) && from.gbk + 1 < gbk.size()) {
            const auto trail = static_cast<unsigned char>(gbk[from.gbk + 1]);
            if (InRange(trail, kFirstTrail, kLastTrail) && DoubleByte(byte, trail).size != 0) {
                gbk_size = 2;
                utf8_size = DoubleByte(byte, trail).size;
            }
        }
        from.gbk += gbk_size;
        from.utf8 += utf8_size;
    }
    return from;
}

std::string_view TextAsUtf8(std::string_view text, const TextCodec& codec, const TextCodec& utf8, std::string& buffer) {
    if (codec.encoding() == Encoding::Utf8) return text;
    buffer.clear();
    utf8.AppendFromGbk(text, buffer);
    return buffer;
}

}  // namespace varnel::cli
