// SPDX-License-Identifier: Apache-2.0
#pragma once
// The one JSON writer of answers: every front end that writes an answer as
// JSON (the console program, the C interface, Python, the npm package) writes
// it with this, so a field added here appears in all of them. UTF-8 out.
//
// An entry's object, keys in this order, the optional ones as asked for:
//   "input"        the entry (null when too long)
//   "plate"        as searched (null when rejected)
//   "outcome"      "found", "not found" or "rejected"
//   "precision"    {"bytes", "text"} of the search's last pass that has one, or null
//   "regions"      the old table's regions found, in table order
//   "suggestions"  [{"plate", "changed"}] (with AnswerOptions::suggest)
//   "today"        today's place (with AnswerOptions::today), or null
//   "check"        the whole-plate check (with AnswerOptions::check), or null
//   "types"        [{"code", "name"}] the plate types, best first (with AnswerOptions::types)
//   "reason"       only for a too-long entry: "longer than 4096 bytes"
// Today's place: "code", "place", "division", "note" (or null), "status",
// "suspension" (or null), "changes" [{"kind", "when" (or null), "old" (or
// null), and for a split "successors" [{"place", "division"}]}], "sources"
// [{"title", "address"}], "sourcing". The check: "valid", "kind" (or null),
// "energy" (or null), "reason" (or null), "position" (null when valid or none).
//
// A reading repaired (repair.h): "input" (null when too long), "reading" (in a
// plate's form), "candidates" [{"plate", "score", "changed" [positions],
// "outcome", "precision", "regions", "today", "check"}]; a reading that cannot
// be read has "input" and "error" instead of the other two.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "answer.h"
#include "plate_redactor.h"
#include "plate_scanner.h"
#include "region_search.h"
#include "repair.h"

namespace varnel {

// Appends `text` as a JSON string. Bytes that are no UTF-8 become U+FFFD, one
// for each sequence broken off, as a strict decoder that starts again at the
// byte that broke it would read them.
void AppendJsonString(std::string& json, std::string_view text);
// Appends GBK `gbk` as a JSON string of its UTF-8.
void AppendJsonGbk(std::string& json, const GbkCodec& codec, std::string_view gbk);

// Where in the input a plate stands: its line and column (counting from 1),
// and its first byte and the byte after it, bytes of the input as the front
// end read it.
struct TextPosition {
    std::size_t line = 0;
    std::size_t column = 0;
    std::uint64_t start = 0, end = 0;
};

// The regions whose names hold a text (SearchRegions's matches), as the web
// service lists them: an array of {"code", "region"}, each with its "source"
// (RegionSourceText) when `with_sources`.
void AppendRegionMatches(std::string& json, const GbkCodec& codec, const std::vector<RegionMatch>& matches,
                         bool with_sources);

// The redaction log's object for a plate replaced: "line", "column", "start",
// "end"; with `with_plate` its "text" and "plate" as an extraction answer has
// them (else neither); "valid", "style" and the "token" it became.
void AppendRedactionLogLine(std::string& json, const TextPosition& at, const Replacement& replacement,
                            RedactStyle style, bool with_plate, const GbkCodec& codec);

// An entry's own members, in the order its object has them, for a front end
// that keeps the shared members' object (AppendSharedMembers) and joins each
// entry's own members to it: each one's name and value.
enum class EntryValue { Input, Plate };
struct EntryMember {
    std::string_view name;
    EntryValue value;
};
inline constexpr std::array<EntryMember, 2> kEntryMembers{{{"input", EntryValue::Input}, {"plate", EntryValue::Plate}}};
// The member's value as UTF-8, as the entry's object has it (in `room` where
// it had to be converted); none for null.
std::optional<std::string_view> EntryMemberText(const Answer& answer, EntryValue value, const GbkCodec& codec,
                                                std::string& room);

// Writes answers as JSON. The texts that recur (regions, precisions, rows of
// today's places, checks) are written once and kept, so a writer is one
// thread's; the engine must outlive it.
class AnswerJson {
public:
    explicit AnswerJson(const Engine& engine);

    // Appends the entry's object, with the parts `options` asks for.
    void Append(std::string& json, const Answer& answer, const AnswerOptions& options);
    // The object's members in two halves, without braces: the entry's own
    // (kEntryMembers), and the rest, which many entries share.
    void AppendEntryMembers(std::string& json, const Answer& answer);
    void AppendSharedMembers(std::string& json, const Answer& answer, const AnswerOptions& options);
    // Appends the object of a plate found in text at `at`: "line", "column",
    // "start", "end", "text" (as written), "plate" (as the check reads it),
    // the search's "outcome", "precision" and "regions", and as asked for
    // "today" and "check" (of the plate as it stands).
    void AppendFound(std::string& json, const PlateInText& plate, const TextPosition& at,
                     const AnswerOptions& options);

    // The parts, for answers given a part at a time.
    void AppendFinding(std::string& json, const Finding& finding);  // "outcome":…,"precision":…,"regions":[…]
    void AppendToday(std::string& json, std::optional<std::size_t> row);  // the object, or null
    void AppendCheck(std::string& json, const PlateCheck& check);
    // The members "today":… and "check":… (null for none).
    void AppendTodayMember(std::string& json, std::optional<std::size_t> row);
    void AppendCheckMember(std::string& json, const PlateCheck* check);
    void AppendSuggestions(std::string& json, const std::vector<Suggestion>& suggestions);
    void AppendTypes(std::string& json, const std::vector<const PlateType*>& types);
    // Appends a repaired reading's object (repair_json.cpp).
    void AppendRepair(std::string& json, const Repair& repair);

private:
    void AppendGbk(std::string& json, std::string_view gbk);
    void AppendGbkOrNull(std::string& json, std::string_view gbk, std::string_view none);
    std::string TodayObject(const TodayPlace& place);
    std::string CheckObject(const PlateCheck& check);

    const Engine& engine_;
    std::string utf8_;                                              // room for a text converted
    std::vector<std::optional<std::string>> regions_;               // by table row
    std::map<std::size_t, std::string> precisions_;                 // by the pass's bytes
    std::vector<std::optional<std::string>> today_;                 // by row of today's places
    std::unordered_map<PlateCheck, std::string, PlateCheckHash> checks_;  // by AnswerKey
};

// One entry's object as a string, for callers that answer one at a time.
std::string AnswerJsonText(const Engine& engine, const Answer& answer, const AnswerOptions& options);

}  // namespace varnel
