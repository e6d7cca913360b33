// SPDX-License-Identifier: Apache-2.0
#include "today_places.h"

#include <iterator>

#include "plate_search.h"

namespace varnel {
namespace {

#include "today_rows.inc"

std::vector<std::string_view> CodesOf(const std::vector<TodayPlace>& rows) {
    std::vector<std::string_view> codes;
    for (const TodayPlace& place : rows) codes.push_back(place.code);
    return codes;
}

}  // namespace

const std::string_view kTodayHeading = "今日归属地：";

TodayTable::TodayTable(std::vector<TodayPlace> rows, std::string_view current_to, std::string_view divisions_source,
                       std::shared_ptr<const void> texts)
    : texts_(std::move(texts)),
      rows_(std::move(rows)),
      current_to_(current_to),
      divisions_source_(divisions_source),
      codes_(CodesOf(rows_)) {}

TodayTable TodayTable::BuiltIn() {
    return TodayTable(std::vector<TodayPlace>(std::begin(kPlaces), std::end(kPlaces)), kCurrentTo, kDivisions);
}

// A code's first row is its row, should a table hold one twice.
const TodayPlace* TodayTable::Find(std::string_view code) const {
    const std::optional<std::size_t> row = codes_.Position(code);
    return row ? &rows_[*row] : nullptr;
}

std::optional<std::size_t> TodayTable::RowOf(std::string_view plate) const { return codes_.Position(PlateCode(plate)); }

std::string_view PlateCode(std::string_view plate) {
    if (plate.size() < 3 || GbkCharLength(plate, 0) != 2 || plate[2] < 'A' || plate[2] > 'Z') return {};
    return plate.substr(0, 3);
}

namespace {

// The change that decides whether the code is issued: its last suspended,
// retired, reassigned or added one; null for none.
const TodayChange* StatusChange(const TodayPlace& place) {
    for (std::size_t i = place.change_count; i-- > 0;) {
        const std::string_view kind = place.changes[i].kind;
        if (kind == "suspended" || kind == "retired" || kind == "reassigned" || kind == "added") {
            return &place.changes[i];
        }
    }
    return nullptr;
}

}  // namespace

std::string_view TodayStatus(const TodayPlace& place) {
    const TodayChange* change = StatusChange(place);
    if (change != nullptr && change->kind == "suspended") return "停发";
    if (change != nullptr && change->kind == "retired") return "撤销";
    return "在用";
}

std::string TodaySuspension(const TodayPlace& place) {
    // Dated by the suspension itself: a rename after it does not move it.
    const TodayChange* change = StatusChange(place);
    if (change == nullptr || change->kind != "suspended") return {};
    const std::string_view when = change->when;
    std::string text;
    if (when == "?") {
        text = "已停发";
    } else {
        text.append(when.substr(0, 4)).append("年");
        // "2018-02" is 2018年2月.
        if (when.size() == 7) text.append(when.substr(when[5] == '0' ? 6 : 5)).append("月");
        text.append("起停发");
    }
    return text.append("，已发号牌仍有效");
}

std::string_view TodayProvince(const TodayPlace& place) {
    // The first of 省, 自治区 or 市 (the municipalities) ends the province's name.
    const std::string_view text = place.place;
    for (std::size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
        for (std::string_view end : {"省", "自治区", "市"}) {
            if (text.substr(i, end.size()) == end) return text.substr(0, i + end.size());
        }
    }
    return text;
}

std::string_view TodayPrefecture(const TodayPlace& place) {
    return place.division.substr(2) == "0000" ? std::string_view() : place.place.substr(TodayProvince(place).size());
}

std::string TodayText(const TodayTable& today, std::string_view plate) {
    const std::string_view code = PlateCode(plate);
    if (code.empty()) return "不详（号码不以号牌代号开头）";
    const TodayPlace* place = today.Find(code);
    // A code the check takes without a row, a province's O (see
    // IssuingCodes::HasOffice), is in use: only its place is not known.
    if (place == nullptr && today.Codes().HasOffice(code.substr(0, 2), code[2])) {
        return std::string("不详（来源未载明").append(code).append("今日的归属地）");
    }
    if (place == nullptr) return std::string("不详（今日在用的号牌代号中没有").append(code).append("）");
    std::string text(place->place);
    if (!place->note.empty()) text.append("（").append(place->note).append("）");
    const std::string suspension = TodaySuspension(*place);
    if (!suspension.empty()) text.append("（").append(suspension).append("）");
    return text;
}

std::string TodayLine(const TodayTable& today, std::string_view plate) {
    return std::string(kTodayHeading).append(TodayText(today, plate));
}

}  // namespace varnel
