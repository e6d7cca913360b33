// SPDX-License-Identifier: Apache-2.0
#pragma once
// The plate search: normalises a typed plate and finds the table rows that
// agree with its leading bytes, reporting every effect through a sink.

#include <string>
#include <string_view>
#include <vector>

#include "plate_table.h"

namespace varnel {

// Receives every effect of a search, in order. Text is GBK bytes.
class SearchSink {
public:
    virtual ~SearchSink() = default;
    virtual void AppendLine(std::string_view line) = 0;
    // A found row's region, `region` being what AppendLine would receive; a sink
    // that prepares each row's text once can tell the rows apart by `row`.
    virtual void AppendRegion(std::size_t /*row*/, std::string_view region) { AppendLine(region); }
    // The line kHeading + plate, and the line kNotFound + plate + kNotFoundEnd;
    // by default each is appended whole through AppendLine. A sink that writes
    // the fixed parts its own way need not take the line apart.
    virtual void AppendHeading(std::string_view plate);
    virtual void AppendNotFound(std::string_view plate);
    virtual void ShowPrecision(std::string_view text) = 0;
    virtual void SetBusy(bool busy) = 0;
};

enum class SearchOutcome { Rejected, Found, NotFound };

// The fixed parts of the lines a search appends around the plate: the heading
// kHeading + plate, and kNotFound + plate + kNotFoundEnd.
extern const std::string_view kHeading;      // "您所查的号码是："
extern const std::string_view kNotFound;     // "没有找到"
extern const std::string_view kNotFoundEnd;  // "的记录。"

// What both front ends tell the user when an entry is rejected:
// "请正确输入您要查找车牌号码（如：沪A0001）".
extern const std::string_view kRejected;

// Length in bytes of the GBK character at `i`: a lead byte followed by a valid
// trail byte makes one double-byte character; any other byte stands alone.
// Inline: every pass over a plate's bytes asks it of each byte.
inline std::size_t GbkCharLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x81 || lead > 0xFE || i + 1 >= text.size()) return 1;
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// Whether NormalizePlate leaves `entry` as it is: no byte of it is "-", "_"
// or a small letter, not even a double-byte character's second byte.
bool IsNormalized(std::string_view entry);

// An entry normalised, for the search and the check alike: the single-byte
// letters a to z raised (double-byte characters stay as they are), then every
// "-" removed, then every "_" (whole characters only). The entry is read where
// it is when that leaves it as it is (as it mostly does), so it must outlive
// the object; a changed plate is held in the object, without allocating
// unless the entry is longer than any plate with its separators.
class NormalizedPlate {
public:
    explicit NormalizedPlate(std::string_view entry);
    NormalizedPlate(const NormalizedPlate&) = delete;  // the plate may be a view of the object
    NormalizedPlate& operator=(const NormalizedPlate&) = delete;

    std::string_view Plate() const { return plate_; }

private:
    char short_[32];
    std::string long_;
    std::string_view plate_;
};

// The plate of NormalizedPlate as a string of its own.
std::string NormalizePlate(std::string_view entry);

// The status text of a pass comparing `bytes` bytes; empty where there is none.
std::string_view PrecisionText(std::size_t bytes);

// What a search finds before it writes anything. The passes compare n bytes
// of row and plate, n counting down from `first_pass` to LastPass(); the rows
// found are those that agree in the first pass that any row agrees in. The
// entry is read as NormalizedPlate reads it, so it must outlive the agreement,
// which is not copied.
struct Agreement {
    Agreement(const PlateTable& table, std::string_view entry, bool auto_adjust);
    Agreement(const Agreement&) = delete;
    Agreement& operator=(const Agreement&) = delete;

    std::string_view plate;  // the entry normalised; shorter than three bytes, it is rejected
    RowRange candidates;  // the rows that share its first three bytes
    std::size_t first_pass = 0;
    std::size_t found_pass = 0;  // 0 when no row agrees
    std::size_t first_found = 0;  // the first candidate row found, when one is

    bool Rejected() const;
    std::size_t LastPass() const;
    // Whether the candidate row `index` is among the rows found.
    bool Finds(const PlateTable& table, std::size_t index) const;

private:
    NormalizedPlate normalized_;
};

// The region of a row that a search finds, cut to the results area's 100 bytes.
std::string_view FoundRegion(const PlateTable& table, std::size_t index);

SearchOutcome SearchPlate(const PlateTable& table, std::string_view entry, bool auto_adjust,
                          SearchSink& sink);

}  // namespace varnel
