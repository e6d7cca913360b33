// SPDX-License-Identifier: Apache-2.0
#pragma once
// What every fuzz target needs to hold the C interface to what include/varnel.h
// promises: a broken promise aborts with the input shown, so that libFuzzer
// keeps the input that broke it. The targets see the library only through its
// header, as its users do; the readings of text below are written from the
// header's words, not taken from the engine.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <varnel.h>

namespace fuzz {

// Aborts, naming the promise and showing `input`, when `holds` is false.
void Require(bool holds, const char* promise, std::string_view input);

// The engine with the built-in data, opened once for the process.
const varnel_engine* Engine();

// Whether `text` is UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);
// A text given back: not NULL, and valid UTF-8.
void RequireText(const char* text, const char* what, std::string_view input);

// The characters of UTF-8 text, each as its bytes.
std::vector<std::string_view> Characters(std::string_view utf8);
// The code point of one character of UTF-8 text, as Characters gives it.
char32_t CodeOf(std::string_view character);

// What the header says of a text given in: its refusals. Every call that reads
// text as GBK answers with OK or one of them; `answered` is whether the result
// pointer is set. Returns whether the call answered.
bool RequireReading(varnel_status status, bool answered, std::string_view input, bool gbk_only);

// The text as the search normalises it: a-z raised, "-" and "_" removed.
std::string SearchNormalised(std::string_view utf8);
// Its length in GBK bytes: one for each ASCII character, two for any other.
std::size_t GbkBytes(std::string_view utf8);

// A row of the old table or of today's places, as varnel_search_regions("")
// gives every row: the key or code, and the region or place.
struct Row {
    std::string key, region;
};
const std::vector<Row>& OldTable();
const std::vector<Row>& TodayRows();

}  // namespace fuzz
