// SPDX-License-Identifier: Apache-2.0
// JSON Lines: one object per plate, in UTF-8 whatever the console's encoding.

#include <algorithm>

#include "lookup/answer_json.h"
#include "plate_modes.h"

namespace varnel::cli {
namespace {

// Each plate's answer, written by the engine's JSON writer.
class JsonReport : public PlateReport {
public:
    JsonReport(const PlateSearch& search, Output& output)
        : search_(search), options_(search.Answering()), output_(output), writer_(search.engine) {}

    void Plate(std::string_view text, const TextCodec& input, Where) override {
        const Answer answer = input.encoding() == Encoding::Utf8 ? AnswerUtf8(search_.engine, text, options_)
                                                                 : AnswerOfGbk(text, input);
        const SearchOutcome outcome = answer.finding.outcome;
        int status = outcome == SearchOutcome::Rejected ? 2 : outcome == SearchOutcome::Found ? 0 : 1;
        if (search_.strict && answer.check && !answer.check->valid) status = 2;
        End(answer, status);
    }

    // A line too long for a plate still gets its object, so that objects and
    // input lines stay one to one.
    void Overlong(Where) override { End(TooLongAnswer(), 2); }

    int Finish() override {
        output_.Flush();
        return status_;
    }

private:
    Answer AnswerOfGbk(std::string_view text, const TextCodec& input) {
        const bool readable = input.ToGbk(text, gbk_);
        std::string utf8;
        search_.utf8.AppendFromGbk(text, utf8);
        return AnswerGbk(search_.engine, readable ? std::optional<std::string_view>(gbk_) : std::nullopt,
                         std::move(utf8), options_);
    }

    void End(const Answer& answer, int status) {
        json_.clear();
        writer_.Append(json_, answer, options_);
        status_ = std::max(status_, status);
        output_.Append(json_);
        output_.EndLine();
    }

    const PlateSearch& search_;
    const AnswerOptions options_;
    Output& output_;
    AnswerJson writer_;
    std::string json_;  // the line being written
    std::string gbk_;
    int status_ = 0;
};

}  // namespace

std::unique_ptr<PlateReport> MakeJsonReport(const PlateSearch& search, Output& output) {
    return std::make_unique<JsonReport>(search, output);
}

}  // namespace varnel::cli
