// SPDX-License-Identifier: Apache-2.0
// The engine's edge for JavaScript (the npm package and the web page). Each
// call reads UTF-8 from the input buffer and writes a JSON text, the same
// object varnel-cli writes for the same input, into the result buffer; the
// package's JavaScript only moves strings and parses. One engine, made by the
// first call.

#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine.h"
#include "finding.h"
#include "plate_check.h"
#include "plate_redactor.h"
#include "plate_scanner.h"
#include "plate_search.h"
#include "region_search.h"
#include "text_json.h"
#include "today_places.h"

namespace varnel::web {
namespace {

using namespace std::string_view_literals;

// The longest line, in bytes, that varnel-cli reads as a plate, and as a line
// of text to extract plates from (its own kLongestLine and kLongestTextLine).
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kLongestTextLine = 1 << 20;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

const Engine& TheEngine() {
    static const Engine engine;
    return engine;
}

std::string input;   // room for the next call's text, UTF-8, written by JavaScript
std::string result;  // the last call's answer, UTF-8 JSON

// The call's text: the first `length` bytes of the room.
std::string_view Input(std::size_t length) { return std::string_view(input).substr(0, length); }

// Appends `text` (UTF-8) as a JSON string.
void AppendString(std::string& json, std::string_view text) {
    json.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json.push_back('\\');
            json.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json.append(escaped);
        } else {
            json.push_back(c);
        }
    }
    json.push_back('"');
}

// Appends the GBK text `gbk` as a JSON string, or null where it equals `none`.
void AppendGbk(std::string& json, std::string_view gbk, std::optional<std::string_view> none = std::nullopt) {
    if (none && gbk == *none) {
        json.append("null"sv);
        return;
    }
    std::string utf8;
    TheEngine().Codec().AppendUtf8(gbk, utf8);
    AppendString(json, utf8);
}

// The plate as GBK; false for a text that GBK cannot hold, as varnel-cli
// answers a line it cannot convert.
bool ToGbk(std::string_view utf8, std::string& gbk) {
    return TheEngine().Codec().ToGbk(utf8, gbk) == GbkCodec::Result::Converted;
}

void AppendFinding(std::string& json, const Finding& finding) {
    json.append(",\"outcome\":"sv)
        .append(finding.outcome == SearchOutcome::Rejected ? "\"rejected\""sv
                : finding.outcome == SearchOutcome::Found  ? "\"found\""sv
                                                           : "\"not found\""sv);
    json.append(",\"precision\":"sv);
    if (finding.precision_bytes == 0) {
        json.append("null"sv);
    } else {
        json.append("{\"bytes\":"sv).append(std::to_string(finding.precision_bytes)).append(",\"text\":"sv);
        AppendGbk(json, finding.precision_text);
        json.append("}"sv);
    }
    json.append(",\"regions\":["sv);
    for (std::size_t i = 0; i < finding.regions.size(); ++i) {
        if (i > 0) json.push_back(',');
        AppendGbk(json, finding.regions[i].second);
    }
    json.append("]"sv);
}

// Today's place of the plate `plate` (GBK, normalised) as an object; null for a code not in use.
void AppendToday(std::string& json, std::string_view plate) {
    const TodayTable& today = TheEngine().Today();
    const std::optional<std::size_t> row = today.RowOf(plate);
    if (!row) {
        json.append("null"sv);
        return;
    }
    const TodayPlace& place = today.Rows()[*row];
    json.append("{\"code\":"sv);
    AppendGbk(json, place.code);
    json.append(",\"place\":"sv);
    AppendGbk(json, place.place);
    json.append(",\"division\":"sv);
    AppendString(json, place.division);
    json.append(",\"note\":"sv);
    AppendGbk(json, place.note, ""sv);
    json.append(",\"status\":"sv);
    AppendGbk(json, TodayStatus(place));
    json.append(",\"suspension\":"sv);
    AppendGbk(json, TodaySuspension(place), ""sv);
    json.append(",\"changes\":["sv);
    for (std::size_t i = 0; i < place.change_count; ++i) {
        const TodayChange& change = place.changes[i];
        json.append(i == 0 ? "{\"kind\":"sv : ",{\"kind\":"sv);
        AppendString(json, change.kind);
        json.append(",\"when\":"sv);
        AppendGbk(json, change.when, "?"sv);
        json.append(",\"old\":"sv);
        AppendGbk(json, change.old, ""sv);
        if (change.kind == "split") {
            json.append(",\"successors\":["sv);
            for (std::size_t k = 0; k < change.successor_count; ++k) {
                json.append(k == 0 ? "{\"place\":"sv : ",{\"place\":"sv);
                AppendGbk(json, change.successors[k].place);
                json.append(",\"division\":"sv);
                AppendString(json, change.successors[k].division);
                json.append("}"sv);
            }
            json.append("]"sv);
        }
        json.append("}"sv);
    }
    json.append("],\"sources\":["sv);
    for (std::size_t i = 0; i < place.source_count; ++i) {
        json.append(i == 0 ? "{\"title\":"sv : ",{\"title\":"sv);
        AppendGbk(json, place.sources[i].title);
        json.append(",\"address\":"sv);
        AppendGbk(json, place.sources[i].address);
        json.append("}"sv);
    }
    json.append("],\"sourcing\":"sv);
    AppendGbk(json, place.sourcing);
    json.append("}"sv);
}

void AppendCheck(std::string& json, const PlateCheck& check) {
    json.append("{\"valid\":"sv).append(check.valid ? "true"sv : "false"sv);
    json.append(",\"kind\":"sv);
    AppendGbk(json, PlateKindName(check.kind), ""sv);
    json.append(",\"energy\":"sv);
    AppendGbk(json, EnergyName(check.energy), ""sv);
    json.append(",\"reason\":"sv);
    AppendGbk(json, CheckReason(check), ""sv);
    json.append(",\"position\":"sv);
    json.append(check.valid || check.position == 0 ? "null"sv : std::string_view(std::to_string(check.position)));
    json.append("}"sv);
}

// The object varnel-cli --json --today --check writes for the line `text`.
void WritePlate(std::string_view text) {
    std::string gbk;
    const bool valid = ToGbk(text, gbk);
    const Finding finding = valid ? Find(TheEngine().Table(), gbk, true) : Finding{};
    const bool rejected = finding.outcome == SearchOutcome::Rejected;
    result.assign("{\"input\":"sv);
    AppendString(result, text);
    result.append(",\"plate\":"sv);
    if (rejected) {
        result.append("null"sv);
    } else {
        AppendGbk(result, finding.plate);
    }
    AppendFinding(result, finding);
    result.append(",\"today\":"sv);
    if (rejected) {
        result.append("null"sv);
    } else {
        AppendToday(result, finding.plate);
    }
    result.append(",\"check\":"sv);
    if (valid) {
        AppendCheck(result, CheckPlate(gbk, TheEngine().Today().Codes()));
    } else {
        result.append("null"sv);
    }
    result.append("}"sv);
}

// What varnel-cli writes for a line longer than it reads.
void WriteOverlong() {
    result.assign(R"({"input":null,"plate":null,"outcome":"rejected","precision":null,"regions":[],)"
                  R"("today":null,"check":null,"reason":"longer than )");
    result.append(std::to_string(kLongestLine)).append(R"( bytes"})");
}

// The checks' answers met so far, by the fields their texts depend on: plates
// fall into few, so each is written once and JavaScript parses it once.
class CheckAnswers {
public:
    int IdOf(const PlateCheck& check) {
        const Key key{check.valid, check.kind, check.energy, check.problem, check.length, check.position,
                      check.other_position, check.character, check.province, check.office};
        const auto [it, added] = ids_.try_emplace(key, static_cast<int>(checks_.size()));
        if (added) checks_.push_back(check);
        return it->second;
    }
    const PlateCheck& Get(int id) const { return checks_.at(static_cast<std::size_t>(id)); }

private:
    using Key = std::tuple<bool, PlateKind, Energy, PlateProblem, std::size_t, std::size_t, std::size_t,
                           std::uint16_t, std::int8_t, char>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::size_t hash = 0;
            std::apply([&hash](const auto&... field) {
                ((hash = hash * 1000003u ^ static_cast<std::size_t>(field)), ...);
            }, key);
            return hash;
        }
    };
    std::unordered_map<Key, int, KeyHash> ids_;
    std::vector<PlateCheck> checks_;
};

CheckAnswers check_answers;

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

// The day today's places are current to; returns the result's length.
EMSCRIPTEN_KEEPALIVE int varnel_web_data_date() {
    result.assign(TheEngine().Today().CurrentTo());
    return Written();
}

// The plate object (lookup); `overlong` for a text longer than varnel-cli
// reads, which JavaScript does not copy in. Returns the result's length.
EMSCRIPTEN_KEEPALIVE int varnel_web_lookup(std::size_t length, int overlong) {
    if (overlong || length > kLongestLine) {
        WriteOverlong();
    } else {
        WritePlate(Input(length));
    }
    return Written();
}

// The check of the input as an id of its answer (varnel_web_check_answer
// writes it); -1 where the object's check is null: the text is no GBK or too long.
EMSCRIPTEN_KEEPALIVE int varnel_web_check(std::size_t length) {
    std::string& gbk = result;  // the result buffer is free until an answer is written
    if (length > kLongestLine || !ToGbk(Input(length), gbk)) return -1;
    return check_answers.IdOf(CheckPlate(gbk, TheEngine().Today().Codes()));
}

EMSCRIPTEN_KEEPALIVE int varnel_web_check_answer(int id) {
    result.clear();
    AppendCheck(result, check_answers.Get(id));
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
    if (length > kLongestLine || !ToGbk(Input(length), gbk)) {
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
    if (length <= kLongestLine && ToGbk(Input(length), gbk) && !gbk.empty()) {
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
    result.assign("["sv);
    std::string gbk;
    if (length <= kLongestLine) {
        // A text that GBK cannot hold is rejected by the search, and may still have been meant as a plate.
        const SearchOutcome outcome =
            ToGbk(Input(length), gbk) ? Find(TheEngine().Table(), gbk, true).outcome : SearchOutcome::Rejected;
        for (const Suggestion& suggestion : Suggestions(TheEngine(), Input(length), outcome, true, true)) {
            result.append(result.size() == 1 ? "{\"plate\":"sv : ",{\"plate\":"sv);
            AppendGbk(result, suggestion.plate);
            result.append(",\"changed\":"sv).append(std::to_string(suggestion.changed)).append("}"sv);
        }
    }
    result.append("]"sv);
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
            answers.append(answers.size() == 1 ? "{"sv : ",{"sv);
            const std::uint64_t start = line_start + plate.start;
            AppendPlateInText(answers, {number, plate.column, start, start + plate.text.size()}, plate,
                              TheEngine().Codec());
            AppendFinding(answers, Find(TheEngine().Table(), plate.plate, true));
            answers.append(",\"today\":"sv);
            AppendToday(answers, plate.plate);
            answers.append(",\"check\":"sv);
            AppendCheck(answers, plate.check);
            answers.append("}"sv);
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
