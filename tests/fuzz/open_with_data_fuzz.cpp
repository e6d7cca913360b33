// SPDX-License-Identifier: Apache-2.0
// varnel_open_with_data: an engine, or VARNEL_BAD_DATA and the problems: the
// first of each bad line in line order, those of the text as a whole last,
// each line one the text has and not blank, every line that is no UTF-8 among
// them; the same status whether problems are asked for or not; never
// VARNEL_INVALID_UTF8. An engine made has the text's date, and today's places
// are the text's rows, in its order, with their fields.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "promises.h"

namespace {

using fuzz::Require;

// The text's lines. The format's lines end in LF, CR LF or CR, as Python reads
// text (the engine reads the build's lookup/today.txt as Python does).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find_first_of("\r\n", start)) != std::string_view::npos;) {
        lines.push_back(text.substr(start, end - start));
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    lines.push_back(text.substr(start));
    return lines;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

void RequireProblems(const varnel_data_problems* problems, const std::vector<std::string_view>& lines,
                     std::string_view input) {
    Require(problems != nullptr && problems->count > 0, "bad data has its problems", input);
    std::size_t last = 0;
    bool whole = false;
    for (std::size_t i = 0; i < problems->count; ++i) {
        const varnel_data_problem& problem = problems->problems[i];
        fuzz::RequireText(problem.message, "a problem's message is UTF-8", input);
        Require(*problem.message != '\0' && std::strchr(problem.message, '\n') == nullptr,
                "a problem's message is one sentence", input);
        if (problem.line == 0) {
            whole = true;
            continue;
        }
        Require(!whole, "the problems of the text as a whole last", input);
        Require(problem.line > last, "one problem a line, in line order", input);
        Require(problem.line <= lines.size(), "a problem's line is one the text has", input);
        Require(!IsBlank(lines[problem.line - 1]), "a problem's line is not blank", input);
        last = problem.line;
    }
    // A line that is no UTF-8 is a bad line.
    std::size_t next = 0;
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        if (IsBlank(lines[number - 1]) || fuzz::IsUtf8(lines[number - 1])) continue;
        while (next < problems->count && problems->problems[next].line != 0 && problems->problems[next].line < number) {
            ++next;
        }
        Require(next < problems->count && problems->problems[next].line == number, "a line that is no UTF-8 is a problem",
                input);
    }
}

// The engine has the text's date and its rows: every line after the header
// that is neither blank nor a comment is a row, and today's places are those
// rows' codes and places, in order, each with its division, note and sourcing.
void RequireEngine(const varnel_engine* engine, const std::vector<std::string_view>& lines, std::string_view input) {
    const char* date = varnel_data_date(engine);
    fuzz::RequireText(date, "the data's date is UTF-8", input);
    std::string_view current_to;
    std::vector<std::vector<std::string_view>> rows;
    bool header = false;
    for (std::string_view line : lines) {
        constexpr std::string_view kCurrentTo = "# current-to: ";
        // The last such line with a date sets it; one with nothing after the key is a mere comment.
        if (line.substr(0, kCurrentTo.size()) == kCurrentTo && line.size() > kCurrentTo.size()) {
            current_to = line.substr(kCurrentTo.size());
        }
        if (IsBlank(line) || line[0] == '#') continue;
        if (header) rows.push_back(Fields(line));
        header = true;
    }
    const std::string_view day = date;
    Require(day.size() == 10 && day[4] == '-' && day[7] == '-' &&
                std::string(day.substr(0, 4)).append(day.substr(5, 2)).append(day.substr(8)).find_first_not_of(
                    "0123456789") == std::string::npos,
            "the data's date is YYYY-MM-DD", input);
    Require(day == current_to, "the data's date is its current-to line's", input);

    varnel_regions* all = nullptr;
    Require(varnel_search_regions(engine, "", 0, 1, &all) == VARNEL_OK, "an engine made answers", input);
    std::size_t today = 0;
    for (std::size_t i = 0; i < all->count; ++i) {
        const varnel_region_match& match = all->matches[i];
        if (match.source != VARNEL_SOURCE_TODAY) continue;
        Require(today < rows.size() && match.key == rows[today][0] && match.region == rows[today][1],
                "today's places are the text's rows, in order", input);
        varnel_today* place = nullptr;
        Require(varnel_today_place(engine, rows[today][0].data(), rows[today][0].size(), &place) == VARNEL_OK,
                "a row's code is read", input);
        // A code given twice (which the format refuses) would have its first row.
        Require(place->known == 1 && place->division == rows[today][2] &&
                    place->note == (rows[today][4] == "-" ? std::string_view() : rows[today][4]) &&
                    place->sourcing == rows[today][6],
                "a code's place is its row's", input);
        varnel_today_free(place);
        ++today;
    }
    Require(today == rows.size(), "every row is one of today's places", input);
    varnel_regions_free(all);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    varnel_engine* engine = nullptr;
    varnel_data_problems* problems = nullptr;
    const varnel_status status = varnel_open_with_data(input.data(), input.size(), &engine, &problems);
    Require(status == VARNEL_OK || status == VARNEL_BAD_DATA || status == VARNEL_EMBEDDED_NUL,
            "an engine, bad data, or a NUL within the length; never VARNEL_INVALID_UTF8", input);
    Require((status == VARNEL_OK) == (engine != nullptr), "an engine exactly when the status is VARNEL_OK", input);
    Require((status == VARNEL_BAD_DATA) == (problems != nullptr), "problems exactly for bad data", input);
    Require(status != VARNEL_EMBEDDED_NUL || input.find('\0') != std::string_view::npos,
            "VARNEL_EMBEDDED_NUL only for a NUL within the length", input);
    const std::vector<std::string_view> lines = Lines(input);
    if (status == VARNEL_BAD_DATA) RequireProblems(problems, lines, input);
    if (engine != nullptr) RequireEngine(engine, lines, input);
    varnel_data_problems_free(problems);
    varnel_close(engine);

    varnel_engine* again = nullptr;
    Require(varnel_open_with_data(input.data(), input.size(), &again, nullptr) == status,
            "the same status without problems asked for", input);
    varnel_close(again);
    return 0;
}
