// SPDX-License-Identifier: Apache-2.0
#pragma once
// What each plate code (province character and letter) means today, beside the
// old built-in table: the place by its full official name, its administrative
// division code, what changed since the old table and the sources that say so.
// The built-in rows are converted from today.txt at build time; text is GBK.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plate_check.h"

namespace varnel {

// A unit that took over part of a split one.
struct TodaySuccessor {
    std::string_view place;     // e.g. 山西省朔州市
    std::string_view division;  // six digits
};

struct TodayChange {
    std::string_view kind;  // renamed, merged, split, reassigned, added, suspended, retired or typo
    std::string_view when;  // "2010", "2010-12", or "?" where no source gives it
    std::string_view old;   // the old table's region text; empty for an added code
    const TodaySuccessor* successors;  // of a split; none for other kinds
    std::size_t successor_count;
};

struct TodaySource {
    std::string_view title;
    std::string_view address;
};

struct TodayPlace {
    std::string_view code;      // e.g. 鄂F
    std::string_view place;     // e.g. 湖北省襄阳市
    std::string_view division;  // six digits
    std::string_view note;      // what changed, for people; empty when nothing did
    std::string_view sourcing;  // "sourced", "unsourced…" or "disputed: …"
    const TodayChange* changes;
    std::size_t change_count;
    const TodaySource* sources;
    std::size_t source_count;
};

// The table of today's places: a value, unchanged once made, which any number
// of threads may read at once. The rows' texts are views of the built-in data,
// or of `texts`, which the table keeps.
class TodayTable {
public:
    // Every code: the built-in rows in the old table's province order and by letter
    // within a province, a file's in the file's order.
    TodayTable(std::vector<TodayPlace> rows, std::string_view current_to, std::string_view divisions_source,
               std::shared_ptr<const void> texts = nullptr);
    // The rows of today.txt.
    static TodayTable BuiltIn();

    const std::vector<TodayPlace>& Rows() const { return rows_; }
    // The day the table is current to (YYYY-MM-DD), and the division list it follows.
    std::string_view CurrentTo() const { return current_to_; }
    std::string_view DivisionsSource() const { return divisions_source_; }

    // The row of a code; null for a code not in use today.
    const TodayPlace* Find(std::string_view code) const;
    // The index among the rows of the code `plate` (GBK, as the search
    // normalised it) begins with; none for a code not in use today.
    std::optional<std::size_t> RowOf(std::string_view plate) const;
    // The codes, for the whole-plate check. A retired code stays in: its plates are still valid.
    const IssuingCodes& Codes() const { return codes_; }

private:
    std::shared_ptr<const void> texts_;
    std::vector<TodayPlace> rows_;
    std::string_view current_to_, divisions_source_;
    IssuingCodes codes_;
};

// The code a plate begins with: its first character, when that is a double-byte
// one, and the capital letter after it; empty when the plate begins otherwise.
std::string_view PlateCode(std::string_view plate);

// Whether the code is issued: 在用 (in use), 停发 (no new plates; those issued stay
// valid) or 撤销 (gone from the standard's table), as its last suspended, retired,
// reassigned or added change says.
std::string_view TodayStatus(const TodayPlace& place);
// "2018年2月起停发，已发号牌仍有效" for a code whose status is 停发; empty otherwise.
std::string TodaySuspension(const TodayPlace& place);
// The province-level unit that begins the place (河北省, 广西壮族自治区, 北京市), and the
// rest of the place below it (empty for a province-wide code).
std::string_view TodayProvince(const TodayPlace& place);
std::string_view TodayPrefecture(const TodayPlace& place);

extern const std::string_view kTodayHeading;  // "今日归属地："

// What follows kTodayHeading for `plate` (as the search normalised it): the
// place, with the note in full-width brackets when something changed and the
// suspension in brackets of its own; for a code not in use today, or a plate
// that begins with no code, why there is none; for a code in use without a row
// (a province's O, which the check always takes), that no source gives its place.
std::string TodayText(const TodayTable& today, std::string_view plate);
// The line that tells a plate's place today: kTodayHeading and TodayText.
std::string TodayLine(const TodayTable& today, std::string_view plate);

}  // namespace varnel
