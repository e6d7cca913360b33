// SPDX-License-Identifier: Apache-2.0
// varnel_search_regions: every row of the old table whose region holds the
// text, and no other, in table order; with `today`, then every code of today's
// places whose place holds it, in their order, and codes found by a successor's
// place or a former name that holds it, whose place does not; each match's
// source text as the header gives it; nothing of today's without `today`.

#include <cstdint>
#include <cstring>
#include <string>

#include "promises.h"

namespace {

using fuzz::Require;

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void RequireMatch(const varnel_region_match& match, std::string_view input) {
    for (const char* text : {match.key, match.region, match.name, match.source_text}) {
        fuzz::RequireText(text, "every text of a match is UTF-8", input);
    }
    const std::string_view name = match.name;
    switch (match.source) {
        case VARNEL_SOURCE_OLD_TABLE:
            Require(name.empty() && std::strcmp(match.source_text, "旧表") == 0, "an old row: no name, 旧表", input);
            break;
        case VARNEL_SOURCE_TODAY:
            Require(name.empty() && std::strcmp(match.source_text, "今日") == 0, "today's place: no name, 今日", input);
            break;
        case VARNEL_SOURCE_FORMER_NAME:
            Require(Holds(name, input) && !Holds(match.region, input) && match.source_text == "今日，旧称" + std::string(name),
                    "a former name holds the text, the place does not; 今日，旧称 and the name", input);
            break;
        case VARNEL_SOURCE_SUCCESSOR:
            Require(Holds(name, input) && !Holds(match.region, input) && match.source_text == "今日，分属" + std::string(name),
                    "a successor's place holds the text, the split place does not; 今日，分属 and the place", input);
            break;
        default: Require(false, "a source of the enumeration", input);
    }
}

void Search(std::string_view input, int today) {
    varnel_regions* regions = nullptr;
    const varnel_status status = varnel_search_regions(fuzz::Engine(), input.data(), input.size(), today, &regions);
    if (!fuzz::RequireReading(status, regions != nullptr, input, true)) return;
    std::size_t i = 0;
    for (const fuzz::Row& row : fuzz::OldTable()) {
        if (!Holds(row.region, input)) continue;
        Require(i < regions->count && regions->matches[i].source == VARNEL_SOURCE_OLD_TABLE &&
                    regions->matches[i].key == row.key && regions->matches[i].region == row.region,
                "every old row whose region holds the text, in table order", input);
        RequireMatch(regions->matches[i++], input);
    }
    std::size_t today_row = 0;
    for (; i < regions->count; ++i) {
        const varnel_region_match& match = regions->matches[i];
        Require(today != 0 && match.source != VARNEL_SOURCE_OLD_TABLE, "after the old rows only today's, when asked",
                input);
        RequireMatch(match, input);
        // Today's rows in their order: each match at the next row of its code.
        const auto& rows = fuzz::TodayRows();
        std::size_t row = today_row;
        while (row < rows.size() && rows[row].key != match.key) {
            Require(!Holds(rows[row].region, input), "every code of today's places whose place holds the text", input);
            ++row;
        }
        Require(row < rows.size() && rows[row].region == match.region, "today's codes in their order, with their place",
                input);
        Require((match.source == VARNEL_SOURCE_TODAY) == Holds(match.region, input), "by its place when that holds the text",
                input);
        today_row = row + 1;
    }
    for (const auto& rows = fuzz::TodayRows(); today != 0 && today_row < rows.size(); ++today_row) {
        Require(!Holds(rows[today_row].region, input), "every code of today's places whose place holds the text", input);
    }
    varnel_regions_free(regions);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Search(input, 1);
    Search(input, 0);
    return 0;
}
