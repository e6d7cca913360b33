#include "plate_search.h"

namespace varnel {
namespace {

constexpr std::size_t kShortestPlate = 3;
constexpr std::size_t kFixedStart = 6;
constexpr std::size_t kRegionLimit = 100;

// Length in bytes of the GBK character at `i`: a lead byte followed by a valid
// trail byte makes one double-byte character; any other byte stands alone.
std::size_t CharLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x81 || lead > 0xFE || i + 1 >= text.size()) return 1;
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// `text` without the single-byte character `mark`; double-byte characters stay whole.
std::string WithoutChar(std::string_view text, char mark) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = CharLength(text, i);
        if (length == 2 || text[i] != mark) out.append(text, i, length);
        i += length;
    }
    return out;
}

// The first `n` bytes of `text`, or all of it when it is shorter.
std::string_view Head(std::string_view text, std::size_t n) { return text.substr(0, n); }

}  // namespace

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); i += CharLength(out, i)) {
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
    return out;
}

std::string NormalizePlate(std::string_view entry) {
    // Two removals, in this order: removing "-" can join a stray lead byte with
    // a following "_" into one character, which the second removal then keeps.
    return WithoutChar(WithoutChar(UpperAscii(entry), '-'), '_');
}

std::string_view PrecisionText(std::size_t bytes) {
    switch (bytes) {
        case 6: return "当前搜索精度：低";
        case 7: return "当前搜索精度：中低";
        case 8: return "当前搜索精度：中";
        case 9: return "当前搜索精度：中高";
        case 10:
        case 11:
        case 12: return "当前搜索精度：高";
        default: return {};
    }
}

SearchOutcome SearchPlate(const PlateTable& table, std::string_view entry, bool auto_adjust,
                          SearchSink& sink) {
    const std::string plate = NormalizePlate(entry);
    if (plate.size() < kShortestPlate) return SearchOutcome::Rejected;

    sink.SetBusy(true);
    std::string line;
    line.reserve(64);
    sink.AppendLine(line);
    line.assign("您所查的号码是：").append(plate);
    sink.AppendLine(line);

    // Rows whose first three bytes differ from the plate's never agree.
    const std::vector<std::size_t>& candidates =
        table.RowsStartingWith(std::string_view(plate).substr(0, kShortestPlate));
    bool found = false;
    for (std::size_t n = auto_adjust ? plate.size() : kFixedStart; n >= kShortestPlate; --n) {
        std::string_view precision = PrecisionText(n);
        if (!precision.empty()) sink.ShowPrecision(precision);
        const std::string_view plate_head = Head(plate, n);
        for (std::size_t index : candidates) {
            std::string_view row = table.Row(index);
            if (Head(row, n) != plate_head) continue;
            const std::size_t comma = row.find(',');
            const std::string_view region =
                comma == std::string_view::npos ? std::string_view() : row.substr(comma + 1);
            sink.AppendLine(region.substr(0, kRegionLimit));
            found = true;
        }
        if (found) {
            sink.SetBusy(false);
            return SearchOutcome::Found;
        }
    }
    line.assign("没有找到").append(plate).append("的记录。");
    sink.AppendLine(line);
    sink.SetBusy(false);
    return SearchOutcome::NotFound;
}

}  // namespace varnel
