// SPDX-License-Identifier: Apache-2.0
#include "answer_json.h"

#include <cstdio>

#include "today_places.h"

namespace varnel {

using namespace std::string_view_literals;

namespace {

// The bytes a broken UTF-8 sequence at `i` spans: a byte that starts no
// character alone, else the lead byte and the continuation bytes that fit it,
// up to the byte that broke it (which starts again) or the end of the text.
std::size_t BrokenLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t size = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    std::size_t k = 1;
    for (; k < size && i + k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (k == 1 ? byte < low || byte > high : byte < 0x80 || byte > 0xBF) break;
    }
    return k;
}

void AppendNumber(std::string& json, std::uint64_t number) { json.append(std::to_string(number)); }

void AppendPosition(std::string& json, const TextPosition& at) {
    json.append("\"line\":"sv);
    AppendNumber(json, at.line);
    json.append(",\"column\":"sv);
    AppendNumber(json, at.column);
    json.append(",\"start\":"sv);
    AppendNumber(json, at.start);
    json.append(",\"end\":"sv);
    AppendNumber(json, at.end);
}

void AppendTextAndPlate(std::string& json, const PlateInText& plate, const GbkCodec& codec) {
    json.append(",\"text\":"sv);
    AppendJsonString(json, plate.text);
    json.append(",\"plate\":"sv);
    AppendJsonGbk(json, codec, plate.plate);
}

}  // namespace

void AppendJsonString(std::string& json, std::string_view text) {
    json.push_back('"');
    std::size_t kept = 0;  // the first byte not yet appended; those from it to `i` need no change
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const Utf8Char character = DecodeUtf8(text, i);
            if (character.code != kNoCharacter) {
                i += character.size;
                continue;
            }
        }
        json.append(text.substr(kept, i - kept));
        switch (c) {
            case '"': json.append("\\\""sv); break;
            case '\\': json.append("\\\\"sv); break;
            case '\b': json.append("\\b"sv); break;
            case '\f': json.append("\\f"sv); break;
            case '\n': json.append("\\n"sv); break;
            case '\r': json.append("\\r"sv); break;
            case '\t': json.append("\\t"sv); break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    json.append(escaped);
                } else {
                    json.append("\xEF\xBF\xBD"sv);
                    i += BrokenLength(text, i) - 1;
                }
        }
        kept = ++i;
    }
    json.append(text.substr(kept));
    json.push_back('"');
}

AnswerJson::AnswerJson(const Engine& engine)
    : engine_(engine), regions_(engine.Table().Count()), today_(engine.Today().Rows().size()) {}

void AppendJsonGbk(std::string& json, const GbkCodec& codec, std::string_view gbk) {
    std::string utf8;
    codec.AppendUtf8(gbk, utf8);
    AppendJsonString(json, utf8);
}

void AnswerJson::AppendGbk(std::string& json, std::string_view gbk) { AppendJsonGbk(json, engine_.Codec(), gbk); }

void AnswerJson::AppendGbkOrNull(std::string& json, std::string_view gbk, std::string_view none) {
    if (gbk == none) {
        json.append("null"sv);
    } else {
        AppendGbk(json, gbk);
    }
}

void AnswerJson::Append(std::string& json, const Answer& answer, const AnswerOptions& options) {
    json.append("{"sv);
    AppendEntryMembers(json, answer);
    json.append(","sv);
    AppendSharedMembers(json, answer, options);
    json.append("}"sv);
}

std::optional<std::string_view> EntryMemberText(const Answer& answer, EntryValue value, const GbkCodec& codec,
                                                std::string& room) {
    if (answer.too_long) return std::nullopt;
    switch (value) {
        case EntryValue::Input: return answer.input;
        case EntryValue::Plate:
            if (answer.finding.outcome == SearchOutcome::Rejected) return std::nullopt;
            room.clear();
            codec.AppendUtf8(answer.finding.plate, room);
            return room;
    }
    return std::nullopt;
}

void AnswerJson::AppendEntryMembers(std::string& json, const Answer& answer) {
    for (std::size_t i = 0; i < kEntryMembers.size(); ++i) {
        json.append(i == 0 ? "\""sv : ",\""sv).append(kEntryMembers[i].name).append("\":"sv);
        if (const auto text = EntryMemberText(answer, kEntryMembers[i].value, engine_.Codec(), utf8_)) {
            AppendJsonString(json, *text);
        } else {
            json.append("null"sv);
        }
    }
}

void AnswerJson::AppendSharedMembers(std::string& json, const Answer& answer, const AnswerOptions& options) {
    if (answer.too_long) {
        json.append(R"("outcome":"rejected","precision":null,"regions":[])"sv);
        if (options.suggest) json.append(R"(,"suggestions":[])"sv);
        if (options.today) json.append(R"(,"today":null)"sv);
        if (options.check) json.append(R"(,"check":null)"sv);
        if (options.types) json.append(R"(,"types":[])"sv);
        json.append(R"(,"reason":)"sv);
        AppendJsonString(json, TooLongReason());
        return;
    }
    AppendFinding(json, answer.finding);
    if (options.suggest) {
        json.append(",\"suggestions\":"sv);
        AppendSuggestions(json, answer.suggestions);
    }
    if (options.today) {
        json.append(","sv);
        AppendTodayMember(json, answer.today_row);
    }
    if (options.check) {
        json.append(","sv);
        AppendCheckMember(json, answer.check ? &*answer.check : nullptr);
    }
    if (options.types) {
        json.append(",\"types\":"sv);
        AppendTypes(json, answer.types);
    }
}

void AppendRegionMatches(std::string& json, const GbkCodec& codec, const std::vector<RegionMatch>& matches,
                         bool with_sources) {
    json.push_back('[');
    for (const RegionMatch& match : matches) {
        if (&match != matches.data()) json.push_back(',');
        json.append("{\"code\":");
        AppendJsonGbk(json, codec, match.key);
        json.append(",\"region\":");
        AppendJsonGbk(json, codec, match.region);
        if (with_sources) {
            json.append(",\"source\":");
            AppendJsonGbk(json, codec, RegionSourceText(match));
        }
        json.push_back('}');
    }
    json.push_back(']');
}

void AppendRedactionLogLine(std::string& json, const TextPosition& at, const Replacement& replacement,
                            RedactStyle style, bool with_plate, const GbkCodec& codec) {
    json.push_back('{');
    AppendPosition(json, at);
    if (with_plate) AppendTextAndPlate(json, replacement.plate, codec);
    json.append(",\"valid\":"sv).append(replacement.plate.check.valid ? "true"sv : "false"sv);
    json.append(",\"style\":"sv);
    AppendJsonString(json, RedactStyleName(style));
    json.append(",\"token\":"sv);
    AppendJsonString(json, replacement.token);
    json.push_back('}');
}

void AnswerJson::AppendFound(std::string& json, const PlateInText& plate, const TextPosition& at,
                             const AnswerOptions& options) {
    json.append("{"sv);
    AppendPosition(json, at);
    AppendTextAndPlate(json, plate, engine_.Codec());
    json.append(","sv);
    AppendFinding(json, Find(engine_.Table(), plate.plate, options.auto_adjust));
    if (options.today) {
        json.append(","sv);
        AppendTodayMember(json, engine_.Today().RowOf(plate.plate));
    }
    if (options.check) {
        json.append(","sv);
        AppendCheckMember(json, &plate.check);
    }
    json.append("}"sv);
}

void AnswerJson::AppendFinding(std::string& json, const Finding& finding) {
    json.append("\"outcome\":"sv)
        .append(finding.outcome == SearchOutcome::Rejected ? "\"rejected\""sv
                : finding.outcome == SearchOutcome::Found  ? "\"found\""sv
                                                           : "\"not found\""sv);
    json.append(",\"precision\":"sv);
    if (finding.precision_bytes == 0) {
        json.append("null"sv);
    } else {
        std::string& precision = precisions_[finding.precision_bytes];
        if (precision.empty()) {
            precision.append("{\"bytes\":"sv);
            AppendNumber(precision, finding.precision_bytes);
            precision.append(",\"text\":"sv);
            AppendGbk(precision, finding.precision_text);
            precision.append("}"sv);
        }
        json.append(precision);
    }
    json.append(",\"regions\":["sv);
    for (std::size_t i = 0; i < finding.regions.size(); ++i) {
        const auto& [row, region] = finding.regions[i];
        std::optional<std::string>& quoted = regions_.at(row);
        if (!quoted) {
            quoted.emplace();
            AppendGbk(*quoted, region);
        }
        json.append(i == 0 ? ""sv : ","sv).append(*quoted);
    }
    json.append("]"sv);
}

void AnswerJson::AppendSuggestions(std::string& json, const std::vector<Suggestion>& suggestions) {
    json.append("["sv);
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        json.append(i == 0 ? "{\"plate\":"sv : ",{\"plate\":"sv);
        AppendGbk(json, suggestions[i].plate);
        json.append(",\"changed\":"sv);
        AppendNumber(json, suggestions[i].changed);
        json.append("}"sv);
    }
    json.append("]"sv);
}

void AnswerJson::AppendTypes(std::string& json, const std::vector<const PlateType*>& types) {
    json.append("["sv);
    for (std::size_t i = 0; i < types.size(); ++i) {
        json.append(i == 0 ? "{\"code\":"sv : ",{\"code\":"sv);
        AppendJsonString(json, types[i]->code);
        json.append(",\"name\":"sv);
        AppendGbk(json, types[i]->name);
        json.append("}"sv);
    }
    json.append("]"sv);
}

void AnswerJson::AppendTodayMember(std::string& json, std::optional<std::size_t> row) {
    json.append("\"today\":"sv);
    AppendToday(json, row);
}

void AnswerJson::AppendCheckMember(std::string& json, const PlateCheck* check) {
    json.append("\"check\":"sv);
    if (check != nullptr) {
        AppendCheck(json, *check);
    } else {
        json.append("null"sv);
    }
}

void AnswerJson::AppendToday(std::string& json, std::optional<std::size_t> row) {
    if (!row) {
        json.append("null"sv);
        return;
    }
    std::optional<std::string>& text = today_.at(*row);
    if (!text) text = TodayObject(engine_.Today().Rows()[*row]);
    json.append(*text);
}

std::string AnswerJson::TodayObject(const TodayPlace& place) {
    std::string json = "{\"code\":";
    AppendGbk(json, place.code);
    json.append(",\"place\":"sv);
    AppendGbk(json, place.place);
    json.append(",\"division\":"sv);
    AppendGbk(json, place.division);
    json.append(",\"note\":"sv);
    AppendGbkOrNull(json, place.note, ""sv);
    json.append(",\"status\":"sv);
    AppendGbk(json, TodayStatus(place));
    json.append(",\"suspension\":"sv);
    AppendGbkOrNull(json, TodaySuspension(place), ""sv);
    json.append(",\"changes\":["sv);
    for (std::size_t i = 0; i < place.change_count; ++i) {
        const TodayChange& change = place.changes[i];
        json.append(i == 0 ? "{\"kind\":"sv : ",{\"kind\":"sv);
        AppendGbk(json, change.kind);
        json.append(",\"when\":"sv);
        AppendGbkOrNull(json, change.when, "?"sv);
        json.append(",\"old\":"sv);
        AppendGbkOrNull(json, change.old, ""sv);
        if (change.kind == "split") {
            json.append(",\"successors\":["sv);
            for (std::size_t k = 0; k < change.successor_count; ++k) {
                json.append(k == 0 ? "{\"place\":"sv : ",{\"place\":"sv);
                AppendGbk(json, change.successors[k].place);
                json.append(",\"division\":"sv);
                AppendGbk(json, change.successors[k].division);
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
    return json;
}

void AnswerJson::AppendCheck(std::string& json, const PlateCheck& check) {
    const auto [known, added] = checks_.try_emplace(AnswerKey(check));
    if (added) known->second = CheckObject(check);
    json.append(known->second);
}

std::string AnswerJson::CheckObject(const PlateCheck& check) {
    std::string json = "{\"valid\":";
    json.append(check.valid ? "true"sv : "false"sv);
    json.append(",\"kind\":"sv);
    AppendGbkOrNull(json, PlateKindName(check.kind), ""sv);
    json.append(",\"energy\":"sv);
    AppendGbkOrNull(json, EnergyName(check.energy), ""sv);
    json.append(",\"reason\":"sv);
    AppendGbkOrNull(json, CheckReason(check), ""sv);
    json.append(",\"position\":"sv);
    if (check.valid || check.position == 0) {
        json.append("null"sv);
    } else {
        AppendNumber(json, check.position);
    }
    json.append("}"sv);
    return json;
}

std::string AnswerJsonText(const Engine& engine, const Answer& answer, const AnswerOptions& options) {
    std::string json;
    AnswerJson(engine).Append(json, answer, options);
    return json;
}

}  // namespace varnel
