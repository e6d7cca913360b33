// SPDX-License-Identifier: Apache-2.0
// The engine's edge for JavaScript (the npm package and the web page). Each
// call reads UTF-8 from the input buffer and writes a JSON text, the same
// object varnel-cli writes for the same input, into the result buffer; the
// package's JavaScript only moves strings and parses. One engine, made by the
// first call.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "answer.h"
#include "answer_json.h"
#include "engine.h"
#include "finding.h"
#include "plate_check.h"
#include "plate_redactor.h"
#include "plate_scanner.h"
#include "plate_search.h"
#include "plate_types.h"
#include "region_search.h"
#include "repair.h"
#include "today_places.h"

namespace varnel::web {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

const Engine& TheEngine() {
    static const Engine engine;
    return engine;
}

// Each answer of the package is the one of varnel-cli --json --today --check.
constexpr AnswerOptions kAnswering{true, false, true, true, false, {}};

AnswerJson& Writer() {
    static AnswerJson writer(TheEngine());
    return writer;
}

std::string input;   // room for the next call's text, UTF-8, written by JavaScript
std::string result;  // the last call's answer, UTF-8 JSON
std::string member_text;  // room for an entry member's value

// The call's text: the first `length` bytes of the room.
std::string_view Input(std::size_t length) { return std::string_view(input).substr(0, length); }

void AppendGbk(std::string& json, std::string_view gbk) { AppendJsonGbk(json, TheEngine().Codec(), gbk); }

// The plate as GBK; false for a text that GBK cannot hold, as varnel-cli
// answers a line it cannot convert.
bool ToGbk(std::string_view utf8, std::string& gbk) {
    return TheEngine().Codec().ToGbk(utf8, gbk) == GbkCodec::Result::Converted;
}

// The checks' answers met so far: plates fall into few, so each is written
// once and JavaScript parses it once.
class CheckAnswers {
public:
    int IdOf(const PlateCheck& check) {
        const auto [it, added] = ids_.try_emplace(AnswerKey(check), static_cast<int>(checks_.size()));
        if (added) checks_.push_back(check);
        return it->second;
    }
    const PlateCheck& Get(int id) const { return checks_.at(static_cast<std::size_t>(id)); }

private:
    std::unordered_map<PlateCheck, int, PlateCheckHash> ids_;  // by AnswerKey
    std::vector<PlateCheck> checks_;
};

CheckAnswers check_answers;

// The searches' answers met so far with today's row of the plate's code, by
// what their JSON tells (the outcome, the precision, the rows found and
// today's row): plates fall into few, so JavaScript parses each once.
class FindingAnswers {
public:
    int IdOf(const Answer& answer) {
        Key key{answer.finding.outcome, answer.finding.precision_bytes, answer.today_row, {}};
        for (const auto& [row, region] : answer.finding.regions) key.rows.push_back(row);
        const auto [it, added] = ids_.try_emplace(std::move(key), static_cast<int>(answers_.size()));
        if (added) answers_.push_back({answer.finding, answer.today_row});
        return it->second;
    }
    const Finding& GetFinding(int id) const { return answers_.at(static_cast<std::size_t>(id)).first; }
    std::optional<std::size_t> GetTodayRow(int id) const { return answers_.at(static_cast<std::size_t>(id)).second; }

private:
    struct Key {
        SearchOutcome outcome;
        std::size_t precision_bytes;
        std::optional<std::size_t> today_row;
        std::vector<std::size_t> rows;
        bool operator<(const Key& other) const {
            return std::tie(outcome, precision_bytes, today_row, rows) <
                   std::tie(other.outcome, other.precision_bytes, other.today_row, other.rows);
        }
    };
    std::map<Key, int> ids_;
    std::vector<std::pair<Finding, std::optional<std::size_t>>> answers_;
};

FindingAnswers finding_answers;

// How the last lookup (varnel_web_lookup_entry) stands: its check's id (-1
// for none), then one number for each of kEntryMembers.
std::array<int, 1 + kEntryMembers.size()> last_lookup{};
constexpr int kNullValue = -2;
constexpr int kTheTextGiven = -1;

int Written() { return static_cast<int>(result.size()); }

// HMAC-SHA-256 of the `length` bytes at `message` into the 32 at `mac`, by the
// JavaScript side (Node's crypto): the engine holds no cryptography.
EM_JS(void, KeyedHashFromJavaScript, (const char* message, std::size_t length, unsigned char* mac), {
    HEAPU8.set(Module.keyedHash(HEAPU8.subarray(message, message + length)), mac);
});

}  // namespace
}  // namespace varnel::web

using namespace varnel;
using namespace varnel::web;

extern "C" {

// Room for `bytes` bytes of text, which JavaScript fills before a call; each
// call is given the text's length. Kept until more is asked for.
EMSCRIPTEN_KEEPALIVE char* varnel_web_input(std::size_t bytes) {
    input.resize(bytes);
    return input.data();
}

EMSCRIPTEN_KEEPALIVE const char* varnel_web_result() { return result.data(); }

// The longest text the package reads as a plate, and as a line of text, in bytes.
EMSCRIPTEN_KEEPALIVE int varnel_web_longest_entry() { return static_cast<int>(kLongestEntry); }
EMSCRIPTEN_KEEPALIVE int varnel_web_longest_text_line() { return static_cast<int>(kLongestTextLine); }

// The day today's places are current to; returns the result's length.
EMSCRIPTEN_KEEPALIVE int varnel_web_data_date() {
    result.assign(TheEngine().Today().CurrentTo());
    return Written();
}

// The plate object (lookup); `overlong` for a text longer than varnel-cli
// reads, which JavaScript does not copy in. Returns the result's length.
EMSCRIPTEN_KEEPALIVE int varnel_web_lookup(std::size_t length, int overlong) {
    result.clear();
    Writer().Append(result, overlong ? TooLongAnswer() : AnswerUtf8(TheEngine(), Input(length), kAnswering),
                    kAnswering);
    return Written();
}

// The plate object with its plate types (lookup with a colour or types): the
// input holds the plate's text, `length` bytes (none when `overlong`, as for
// varnel_web_lookup), then the colour's, `colour_length` bytes, which is read
// when `seen`. Returns the result's length; for a colour that is none, minus
// one minus the length of the message then in the result.
EMSCRIPTEN_KEEPALIVE int varnel_web_lookup_seen(std::size_t length, std::size_t colour_length, int seen,
                                                int overlong) {
    AnswerOptions options = kAnswering;
    options.types = true;
    result.clear();
    if (seen) {
        const std::string_view colour = Input(length + colour_length).substr(length);
        const std::optional<SeenColour> read = ReadColourUtf8(TheEngine().Codec(), colour);
        if (!read) {
            result = UnknownColourMessage(TheEngine().Codec(), colour);
            return -Written() - 1;
        }
        options.colour = *read;
    }
    Writer().Append(result, overlong ? TooLongAnswer() : AnswerUtf8(TheEngine(), Input(length), options), options);
    return Written();
}

// A lookup in parts, which JavaScript puts together: the entry's own members
// (kEntryMembers, whose names varnel_web_entry_names writes), then the
// members of its search and today's place, and its check's, whose objects
// varnel_web_finding_part and varnel_web_check_part write once for each id.
// Returns the search's id, or -1 for a text longer than an entry may be, which
// varnel_web_lookup answers whole. varnel_web_last_lookup then holds the
// check's id, and for each entry member kNullValue, kTheTextGiven (its text
// is the input), or the length of its text in the result, where the texts
// stand one after another.
EMSCRIPTEN_KEEPALIVE int varnel_web_lookup_entry(std::size_t length) {
    const Answer answer = AnswerUtf8(TheEngine(), Input(length), kAnswering);
    if (answer.too_long) return -1;
    last_lookup[0] = answer.check ? check_answers.IdOf(*answer.check) : -1;
    result.clear();
    for (std::size_t i = 0; i < kEntryMembers.size(); ++i) {
        int& value = last_lookup[1 + i];
        const auto text = EntryMemberText(answer, kEntryMembers[i].value, TheEngine().Codec(), member_text);
        if (!text) {
            value = kNullValue;
        } else if (*text == Input(length)) {
            value = kTheTextGiven;
        } else {
            result.append(*text);
            value = static_cast<int>(text->size());
        }
    }
    return finding_answers.IdOf(answer);
}

EMSCRIPTEN_KEEPALIVE const int* varnel_web_last_lookup() { return last_lookup.data(); }

// The names of kEntryMembers, a JSON array.
EMSCRIPTEN_KEEPALIVE int varnel_web_entry_names() {
    result.assign("["sv);
    for (const EntryMember& member : kEntryMembers) {
        if (&member != kEntryMembers.data()) result.append(","sv);
        AppendJsonString(result, member.name);
    }
    result.append("]"sv);
    return Written();
}

// {"outcome":…,"precision":…,"regions":[…],"today":…} of a search's id.
EMSCRIPTEN_KEEPALIVE int varnel_web_finding_part(int id) {
    result.assign("{"sv);
    Writer().AppendFinding(result, finding_answers.GetFinding(id));
    result.append(","sv);
    Writer().AppendTodayMember(result, finding_answers.GetTodayRow(id));
    result.append("}"sv);
    return Written();
}

// {"check":…} of a check's id, or of none (-1).
EMSCRIPTEN_KEEPALIVE int varnel_web_check_part(int id) {
    result.assign("{"sv);
    Writer().AppendCheckMember(result, id < 0 ? nullptr : &check_answers.Get(id));
    result.append("}"sv);
    return Written();
}

// The check of the input as an id of its answer (varnel_web_check_answer
// writes it); -1 where the object's check is null: the text is no GBK or too long.
EMSCRIPTEN_KEEPALIVE int varnel_web_check(std::size_t length) {
    std::string& gbk = result;  // the result buffer is free until an answer is written
    if (length > kLongestEntry || !ToGbk(Input(length), gbk)) return -1;
    return check_answers.IdOf(CheckPlate(gbk, TheEngine().Today().Codes()));
}

EMSCRIPTEN_KEEPALIVE int varnel_web_check_answer(int id) {
    result.clear();
    Writer().AppendCheck(result, check_answers.Get(id));
    return Written();
}

// The lines the window's results area shows for the input, then today's place
// and the check: a JSON array of strings.
EMSCRIPTEN_KEEPALIVE int varnel_web_transcript(std::size_t length) {
    class Lines : public SearchSink {
    public:
        void AppendLine(std::string_view line) override {
            result.append(result.size() == 1 ? ""sv : ","sv);
            AppendGbk(result, line);
        }
        void ShowPrecision(std::string_view) override {}
        void SetBusy(bool) override {}
    } lines;
    std::string gbk;
    result.assign("["sv);
    if (length > kLongestEntry || !ToGbk(Input(length), gbk)) {
        lines.AppendLine(kRejected);
    } else if (SearchPlate(TheEngine().Table(), gbk, true, lines) != SearchOutcome::Rejected) {
        const std::string plate = NormalizePlate(gbk);
        lines.AppendLine(TodayLine(TheEngine().Today(), plate));
        lines.AppendLine(std::string(kCheckHeading).append(
            CheckVerdict(CheckPlate(gbk, TheEngine().Today().Codes()))));
    }
    result.append("]"sv);
    return Written();
}

// The prefixes whose region holds the input, as varnel-cli --region TEXT
// --today lists them: a JSON array of {code, region, source}, source being its
// third column; an empty array for a text that GBK cannot hold.
EMSCRIPTEN_KEEPALIVE int varnel_web_regions(std::size_t length) {
    std::string gbk;
    result.assign("["sv);
    if (length <= kLongestEntry && ToGbk(Input(length), gbk) && !gbk.empty()) {
        for (const RegionMatch& match : SearchRegions(TheEngine(), gbk, true)) {
            result.append(result.size() == 1 ? "{\"code\":"sv : ",{\"code\":"sv);
            AppendGbk(result, match.key);
            result.append(",\"region\":"sv);
            AppendGbk(result, match.region);
            result.append(",\"source\":"sv);
            AppendGbk(result, RegionSourceText(match));
            result.append("}"sv);
        }
    }
    result.append("]"sv);
    return Written();
}

// What the input may have been meant to be, as varnel-cli --json --suggest
// --today --check writes it in "suggestions": a JSON array of {plate, changed}.
EMSCRIPTEN_KEEPALIVE int varnel_web_suggest(std::size_t length) {
    AnswerOptions options = kAnswering;
    options.suggest = true;
    result.clear();
    Writer().AppendSuggestions(result, AnswerUtf8(TheEngine(), Input(length), options).suggestions);
    return Written();
}

// A reading repaired, as varnel-cli --repair --json writes it. The input is
// the reading in the form npm/api.js writes it, fields parted by U+001F: the
// hint (or nothing), the most candidates, then "T", the text read and a
// confidence for each character, or "A" and, for each place, the number of
// its alternatives and each one's character and probability; numbers as
// JavaScript writes them.
EMSCRIPTEN_KEEPALIVE int varnel_web_repair(std::size_t length) {
    std::vector<std::string> fields;
    for (std::string_view rest = Input(length);;) {
        const std::size_t end = rest.find('\x1F');
        fields.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    const auto number = [&](std::size_t i) { return i < fields.size() ? std::strtod(fields[i].c_str(), nullptr) : 0.0; };
    Reading reading;
    reading.hint = fields[0];
    reading.most = static_cast<std::size_t>(number(1));
    if (fields.size() > 3 && fields[2] == "T") {
        reading.text = fields[3];
        for (std::size_t i = 4; i < fields.size(); ++i) reading.confidences.push_back(number(i));
    } else {
        for (std::size_t i = 3; i < fields.size();) {
            const auto count = static_cast<std::size_t>(number(i++));
            std::vector<ReadChoice>& choices = reading.alternatives.emplace_back();
            for (std::size_t k = 0; k < count && i + 1 < fields.size(); ++k, i += 2) {
                choices.push_back({fields[i], number(i + 1)});
            }
        }
    }
    result.clear();
    Writer().AppendRepair(result, RepairReading(TheEngine(), reading));
    return Written();
}

// The plates in the input text, as varnel-cli --extract --json --today --check
// writes them: a JSON array of their objects, in order. Lines end at LF or
// CR LF; a byte-order mark at the start is no part of the text. Returns -1 for
// a line longer than varnel-cli reads, and the result then holds its number.
EMSCRIPTEN_KEEPALIVE int varnel_web_extract(std::size_t length) {
    static const PlateScanner scanner(TheEngine());
    std::vector<PlateInText> plates;
    std::string_view text = Input(length);
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark) text.remove_prefix(kUtf8ByteOrderMark.size());
    std::string answers = "[";
    // The line's first byte in the input, as varnel-cli counts offsets.
    std::size_t line_start = Input(length).size() - text.size();
    for (std::size_t number = 1;; ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kLongestTextLine) {
            result = std::to_string(number);
            return -1;
        }
        scanner.Scan(line, plates);
        for (const PlateInText& plate : plates) {
            if (answers.size() > 1) answers.push_back(',');
            const std::uint64_t start = line_start + plate.start;
            Writer().AppendFound(answers, plate, {number, plate.column, start, start + plate.text.size()}, kAnswering);
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        line_start += end + 1;
    }
    result = std::move(answers);
    result.append("]"sv);
    return Written();
}

// The input's first `length` bytes with their plates replaced, as varnel-cli
// --redact=STYLE writes them; the `token_length` bytes after them are the
// token of the style tag (none: 〔车牌〕). style: 0 mask, 1 tag, 2 hash, whose
// keyed hash the JavaScript side's Module.keyedHash gives.
EMSCRIPTEN_KEEPALIVE int varnel_web_redact(std::size_t length, std::size_t token_length, int style, int valid_only) {
    RedactRules rules;
    rules.style = static_cast<RedactStyle>(style);
    rules.token = std::string(std::string_view(input).substr(length, token_length));
    rules.valid_only = valid_only != 0;
    rules.keyed_hash = [](std::string_view message) {
        std::array<unsigned char, 32> mac;
        KeyedHashFromJavaScript(message.data(), message.size(), mac.data());
        return mac;
    };
    result.clear();
    PlateRedactor(TheEngine(), std::move(rules)).RedactText(Input(length), result);
    return Written();
}

}  // extern "C"
