// SPDX-License-Identifier: Apache-2.0
// --extract: plates in free text, a line or a JSON object for each.

#include "extract_mode.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "check_texts.h"
#include "lookup/answer_json.h"
#include "lookup/plate_scanner.h"
#include "today_texts.h"

namespace varnel::cli {
namespace {

using namespace std::string_view_literals;

class ExtractRun {
public:
    ExtractRun(const PlateSearch& search, bool json, Output& output)
        : search_(search), json_(json), output_(output), scanner_(search.engine),
          writer_(search.engine), today_(search.codec, search.engine.Today()), check_(search.codec) {}

    void Line(const InputLine& line) {
        scanner_.Scan(TextAsUtf8(line.text, search_.codec, search_.utf8, utf8_), plates_);
        TextCodec::Place place;
        for (const PlateInText& plate : plates_) {
            found_ = true;
            if (search_.strict && !plate.check.valid) status_ = 2;
            if (json_) {
                TextPosition at{line.number, plate.column, plate.start, plate.start + plate.text.size()};
                if (search_.codec.encoding() == Encoding::Gbk) {
                    at.start = (place = search_.codec.GbkPlace(line.text, place, at.start)).gbk;
                    at.end = (place = search_.codec.GbkPlace(line.text, place, at.end)).gbk;
                }
                at.start += line.start;
                at.end += line.start;
                WriteObject(plate, at);
            } else {
                WriteLine(plate, line.number);
            }
        }
    }

    void Overlong(std::size_t number) {
        output_.Flush();  // keep the order of answers and messages on a shared terminal
        std::fprintf(stderr, "varnel-cli: line %s: longer than 1 MiB, the most a line of text may hold; skipped%s",
                     std::to_string(number).c_str(), search_.codec.encoding() == Encoding::Gbk ? "\r\n" : "\n");
        status_ = 2;
    }

    int Finish() {
        output_.Flush();
        return std::max(status_, found_ ? 0 : 1);
    }

private:
    void WriteLine(const PlateInText& plate, std::size_t number) {
        output_.Append(std::to_string(number));
        output_.Append(":"sv);
        output_.Append(std::to_string(plate.column));
        output_.Append("\t"sv);
        if (search_.codec.encoding() == Encoding::Utf8) {
            output_.Append(plate.text);
        } else {
            // The text came from GBK, so it goes back to it whole.
            search_.utf8.ToGbk(plate.text, gbk_);
            output_.AppendGbk(gbk_);
        }
        output_.Append("\t"sv);
        output_.AppendGbk(plate.plate);
        if (search_.today) {
            output_.Append("\t"sv);
            output_.Append(today_.Value(plate.plate));
        }
        if (search_.check) {
            output_.Append("\t"sv);
            output_.Append(check_.Verdict(plate.check));
        }
        output_.EndLine();
    }

    void WriteObject(const PlateInText& plate, const TextPosition& at) {
        object_.clear();
        writer_.AppendFound(object_, plate, at, search_.Answering());
        output_.Append(object_);
        output_.EndLine();
    }

    const PlateSearch& search_;
    const bool json_;
    Output& output_;
    const PlateScanner scanner_;
    AnswerJson writer_;
    TodayTexts today_;
    CheckTexts check_;
    std::vector<PlateInText> plates_;  // of the line
    std::string utf8_, gbk_, object_;
    bool found_ = false;
    int status_ = 0;
};

}  // namespace

int ExtractPlates(Input& input, const PlateSearch& search, bool json, Output& output) {
    ExtractRun run(search, json, output);
    ForEachLineAt(input, kLongestTextLine, [&](const InputLine& line) {
        line.overlong ? run.Overlong(line.number) : run.Line(line);
    });
    return run.Finish();
}

}  // namespace varnel::cli
