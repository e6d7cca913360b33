// SPDX-License-Identifier: Apache-2.0
#include "answer.h"

#include <optional>
#include <utility>

#include "plate_search.h"

namespace varnel {

Answer AnswerGbk(const Engine& engine, std::optional<std::string_view> gbk, std::string utf8,
                 const AnswerOptions& options) {
    Answer answer;
    answer.input = std::move(utf8);
    if (gbk) {
        // With a check, normalised once for the search and the check, which read it as they read the entry.
        const bool checked = options.check || options.types;
        std::optional<NormalizedPlate> normalized;
        const std::string_view entry = checked ? normalized.emplace(*gbk).Plate() : *gbk;
        answer.finding = Find(engine.Table(), entry, options.auto_adjust);
        if (checked) {
            PlateCheck check = CheckPlate(entry, engine.Today().Codes());
            if (options.types) {
                TypeReading reading = ReadTypes(check, options.colour);
                check = reading.check;
                answer.types = std::move(reading.types);
            }
            if (options.check) answer.check = check;
        }
    }
    const bool rejected = answer.finding.outcome == SearchOutcome::Rejected;
    if (options.today && !rejected) answer.today_row = engine.Today().RowOf(answer.finding.plate);
    // An entry in GBK that is no GBK text has no suggestions; UTF-8 may hold a
    // "•", which GBK cannot, and which the suggestions drop.
    if (options.suggest && gbk) {
        answer.suggestions =
            Suggestions(engine, answer.input, answer.finding.outcome, options.auto_adjust, options.check);
    }
    return answer;
}

Answer AnswerUtf8(const Engine& engine, std::string_view utf8, const AnswerOptions& options) {
    if (utf8.size() > kLongestEntry) return TooLongAnswer();
    std::string gbk;
    const bool readable = engine.Codec().ToGbk(utf8, gbk) == GbkCodec::Result::Converted;
    Answer answer = AnswerGbk(engine, readable ? std::optional<std::string_view>(gbk) : std::nullopt,
                              std::string(utf8), options);
    if (options.suggest && !readable) {
        answer.suggestions = Suggestions(engine, utf8, answer.finding.outcome, options.auto_adjust, options.check);
    }
    return answer;
}

Answer TooLongAnswer() {
    Answer answer;
    answer.too_long = true;
    return answer;
}

std::string TooLongReason() { return "longer than " + std::to_string(kLongestEntry) + " bytes"; }

}  // namespace varnel
