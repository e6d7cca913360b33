// SPDX-License-Identifier: Apache-2.0
#include "promises.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Require(bool holds, const char* promise, std::string_view input) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\ninput (%zu bytes):", promise, input.size());
    for (unsigned char byte : input) std::fprintf(stderr, " %02X", byte);
    std::fprintf(stderr, "\n");
    std::abort();
}

const varnel_engine* Engine() {
    static const varnel_engine* const engine = [] {
        varnel_engine* opened = nullptr;
        Require(varnel_open(&opened) == VARNEL_OK && opened != nullptr, "varnel_open opens an engine", {});
        return opened;
    }();
    return engine;
}

namespace {

// Bytes in the UTF-8 character that starts with `lead`; 0 for a byte that starts none.
std::size_t SequenceSize(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t size = SequenceSize(static_cast<unsigned char>(text[i]));
        if (size == 0 || i + size > text.size()) return false;
        for (std::size_t k = 1; k < size; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        const char32_t code = CodeOf(text.substr(i, size));
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += size;
    }
    return true;
}

void RequireText(const char* text, const char* what, std::string_view input) {
    Require(text != nullptr, what, input);
    Require(IsUtf8(text), what, input);
}

std::vector<std::string_view> Characters(std::string_view utf8) {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t size = SequenceSize(static_cast<unsigned char>(utf8[i]));
        characters.push_back(utf8.substr(i, size == 0 ? 1 : size));
        i += characters.back().size();
    }
    return characters;
}

char32_t CodeOf(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead;
    char32_t code = lead & (0x7F >> character.size());
    for (std::size_t k = 1; k < character.size(); ++k) code = code << 6 | (character[k] & 0x3F);
    return code;
}

bool RequireReading(varnel_status status, bool answered, std::string_view input, bool gbk_only) {
    const bool nul = input.find('\0') != std::string_view::npos, utf8 = IsUtf8(input);
    Require(answered == (status == VARNEL_OK), "a result exactly when the status is VARNEL_OK", input);
    switch (status) {
        case VARNEL_OK: Require(utf8 && !nul, "text that is UTF-8 without a NUL is all that is answered", input); break;
        case VARNEL_EMBEDDED_NUL: Require(nul, "VARNEL_EMBEDDED_NUL only for a NUL within the length", input); break;
        case VARNEL_INVALID_UTF8: Require(!utf8, "VARNEL_INVALID_UTF8 only for text that is no UTF-8", input); break;
        case VARNEL_NOT_GBK: {
            bool beyond_ascii = false;
            for (unsigned char byte : input) beyond_ascii |= byte >= 0x80;
            Require(gbk_only && beyond_ascii, "VARNEL_NOT_GBK only where GBK is asked, for a character outside ASCII",
                    input);
            break;
        }
        default: Require(false, "no status but OK and the refusals of text", input);
    }
    if (utf8 && !nul) Require(status == VARNEL_OK || status == VARNEL_NOT_GBK, "UTF-8 without a NUL is read", input);
    return answered;
}

std::string SearchNormalised(std::string_view utf8) {
    std::string plate;
    for (char c : utf8) {
        if (c == '-' || c == '_') continue;
        plate.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return plate;
}

std::size_t GbkBytes(std::string_view utf8) {
    std::size_t bytes = 0;
    for (std::string_view character : Characters(utf8)) bytes += character.size() == 1 ? 1 : 2;
    return bytes;
}

namespace {

std::vector<Row> Rows(varnel_region_source source) {
    varnel_regions* all = nullptr;
    Require(varnel_search_regions(Engine(), "", 0, 1, &all) == VARNEL_OK, "the empty text finds every row", {});
    std::vector<Row> rows;
    for (std::size_t i = 0; i < all->count; ++i) {
        if (all->matches[i].source == source) rows.push_back({all->matches[i].key, all->matches[i].region});
    }
    varnel_regions_free(all);
    return rows;
}

}  // namespace

const std::vector<Row>& OldTable() {
    static const std::vector<Row> rows = Rows(VARNEL_SOURCE_OLD_TABLE);
    return rows;
}

const std::vector<Row>& TodayRows() {
    static const std::vector<Row> rows = Rows(VARNEL_SOURCE_TODAY);
    return rows;
}

}  // namespace fuzz
