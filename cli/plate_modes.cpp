// SPDX-License-Identifier: Apache-2.0
#include "plate_modes.h"

namespace varnel::cli {

std::vector<Suggestion> SuggestionsFor(const PlateSearch& search, std::string_view text, const TextCodec& input,
                                       SearchOutcome outcome) {
    if (input.encoding() == Encoding::Utf8) {
        return Suggestions(search.engine, text, outcome, search.auto_adjust, search.check);
    }
    std::string gbk, utf8;
    if (!input.ToGbk(text, gbk)) return {};
    search.utf8.AppendFromGbk(gbk, utf8);
    return Suggestions(search.engine, utf8, outcome, search.auto_adjust, search.check);
}

void ReportArguments(const std::vector<std::string>& plates, const TextCodec& codec, PlateReport& report) {
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const Where where{"argument", i + 1};
        plates[i].size() > kLongestEntry ? report.Overlong(where) : report.Plate(plates[i], codec, where);
    }
}

void ReportLines(Input& input, const TextCodec& codec, PlateReport& report) {
    ForEachLine(input, kLongestEntry, [&](std::string_view line, bool overlong, std::size_t number) {
        if (overlong) {
            report.Overlong({"line", number});
        } else if (line.find_first_not_of(" \t") != std::string_view::npos) {  // blank lines are no plates
            report.Plate(line, codec, {"line", number});
        }
    });
}

}  // namespace varnel::cli
