// SPDX-License-Identifier: Apache-2.0
// varnel_extract: every plate's text is the input's at its line and column,
// and at its offsets; the plates stand in order without overlapping; each has
// a plate's shape; its plate is its text read as the check reads it; `valid`
// is the check's verdict on that plate; a plate's text alone is that plate
// again. Characters outside GBK are taken, text that is no UTF-8 or holds a
// NUL refused.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "promises.h"

namespace {

using fuzz::Require;

// A letter or digit, ASCII or full-width, as an ASCII digit or capital; 0 for any other character.
char PlateAscii(std::string_view character) {
    char32_t code = fuzz::CodeOf(character);
    if (code >= U'０' && code <= U'９') code = code - U'０' + '0';
    if (code >= U'Ａ' && code <= U'Ｚ') code = code - U'Ａ' + 'A';
    if (code >= U'ａ' && code <= U'ｚ') code = code - U'ａ' + 'a';
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return static_cast<char>(code);
    if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
    return 0;
}

// The separators that may stand within a plate in text: a blank, an
// ideographic blank, "·", "•" and "-".
bool IsSeparator(std::string_view character) {
    return character == " " || character == "\u3000" || character == "\u00B7" || character == "\u2022" ||
           character == "-";
}

bool IsSuffix(std::string_view character) {
    for (std::string_view suffix : {"警", "学", "挂", "试", "超", "领", "港", "澳"}) {
        if (character == suffix) return true;
    }
    return false;
}

bool IsFirst(std::string_view character) {
    if (character == "使") return true;
    for (const fuzz::Row& row : fuzz::TodayRows()) {
        if (std::string_view(row.key).substr(0, character.size()) == character && character.size() > 1) return true;
    }
    return false;
}

// As the check reads a plate in text: separators dropped, full-width letters
// and digits made ASCII, letters raised.
std::string AsChecked(const std::vector<std::string_view>& characters) {
    std::string plate;
    for (std::string_view character : characters) {
        if (IsSeparator(character)) continue;
        const char ascii = PlateAscii(character);
        if (ascii != 0) {
            plate.push_back(ascii);
        } else {
            plate.append(character);
        }
    }
    return plate;
}

// Whether the characters have a plate's shape: a province-level abbreviation
// or 使, separators and letters and digits (at least one, the last no
// separator), perhaps a classification character or 应急. The code also finds
// the embassy plate since 2017, digits first and 使 last ("224578使"), which the
// header's description leaves out.
bool HasPlateShape(const std::vector<std::string_view>& characters) {
    std::size_t end = characters.size();
    if (end >= 2 && characters[end - 2] == "应" && characters[end - 1] == "急") {
        end -= 2;
    } else if (end >= 1 && IsSuffix(characters[end - 1])) {
        --end;
    }
    if (end >= 2 && characters[end - 1] == "使" && PlateAscii(characters[0]) >= '0' && PlateAscii(characters[0]) <= '9') {
        for (std::size_t i = 0; i + 1 < end; ++i) {
            if (PlateAscii(characters[i]) == 0) return false;
        }
        return end == characters.size();
    }
    if (end < 2 || !IsFirst(characters[0]) || PlateAscii(characters[end - 1]) == 0) return false;
    for (std::size_t i = 1; i < end; ++i) {
        if (!IsSeparator(characters[i]) && PlateAscii(characters[i]) == 0) return false;
    }
    return true;
}

varnel_extraction* Extract(std::string_view text) {
    varnel_extraction* extraction = nullptr;
    const varnel_status status = varnel_extract(fuzz::Engine(), text.data(), text.size(), &extraction);
    return fuzz::RequireReading(status, extraction != nullptr, text, false) ? extraction : nullptr;
}

void RequirePlate(const varnel_plate_in_text& found, const std::vector<std::vector<std::string_view>>& lines,
                  std::string_view input) {
    fuzz::RequireText(found.text, "a plate's text is UTF-8", input);
    fuzz::RequireText(found.plate, "a plate is UTF-8", input);
    Require(found.line >= 1 && found.line <= lines.size(), "a plate's line is one of the input's", input);
    const std::vector<std::string_view>& line = lines[found.line - 1];
    const std::vector<std::string_view> characters = fuzz::Characters(found.text);
    Require(!characters.empty() && found.column >= 1 && found.column - 1 + characters.size() <= line.size(),
            "a plate stands within its line", input);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        Require(characters[i] == line[found.column - 1 + i], "a plate's text is the input's at its line and column",
                input);
    }
    Require(HasPlateShape(characters), "a plate's text has a plate's shape", input);
    Require(found.plate == AsChecked(characters), "a plate is its text as the check reads it", input);
    varnel_check* check = nullptr;
    Require(varnel_check_plate(fuzz::Engine(), found.plate, VARNEL_NUL_TERMINATED, &check) == VARNEL_OK &&
                found.valid == check->valid,
            "valid is the check's verdict on the plate", input);
    varnel_check_free(check);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    varnel_extraction* extraction = Extract(input);
    if (extraction == nullptr) return 0;
    // The input's lines, each ending at "\n", as characters.
    std::vector<std::vector<std::string_view>> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\n', start);
        lines.push_back(fuzz::Characters(input.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    std::size_t line = 0, next_column = 0;
    for (std::size_t i = 0; i < extraction->count; ++i) {
        const varnel_plate_in_text& found = extraction->plates[i];
        RequirePlate(found, lines, input);
        Require(found.line > line || (found.line == line && found.column >= next_column),
                "the plates in the order they stand, none within another", input);
        line = found.line;
        next_column = found.column + fuzz::Characters(found.text).size();
        // Its offsets cut exactly its text out of the input.
        const varnel_text_span& span = extraction->spans[i];
        Require(span.start <= span.end && span.end <= input.size() &&
                    input.substr(span.start, span.end - span.start) == found.text,
                "a plate's offsets cut its text out of the input", input);

        // Its text alone is the same plate.
        varnel_extraction* alone = Extract(found.text);
        Require(alone != nullptr && alone->count == 1 && alone->plates[0].line == 1 && alone->plates[0].column == 1 &&
                    std::strcmp(alone->plates[0].text, found.text) == 0 &&
                    std::strcmp(alone->plates[0].plate, found.plate) == 0 && alone->plates[0].valid == found.valid,
                "a plate's text alone is that plate", input);
        varnel_extraction_free(alone);
    }
    varnel_extraction_free(extraction);
    return 0;
}
