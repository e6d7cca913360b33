// SPDX-License-Identifier: Apache-2.0
#include "plate_table.h"

#include <limits>
#include <stdexcept>

namespace varnel {

const std::vector<std::string_view>& PlateListing() {
    static const std::vector<std::string_view> rows = {
#include "plate_rows.inc"
    };
    return rows;
}

PlateTable::PlateTable(std::vector<std::string> rows) : rows_(std::move(rows)) {
    if (rows_.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many rows in a plate table");
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].size() >= 3) rows_by_head_.push_back(i);
    }
    // Sorted by head, each head's rows stay in table order.
    std::stable_sort(rows_by_head_.begin(), rows_by_head_.end(),
                     [this](std::size_t a, std::size_t b) { return PackedHead(rows_[a]) < PackedHead(rows_[b]); });
    for (std::size_t k = 0; k < rows_by_head_.size(); ++k) {
        Group& group = by_head_[PackedHead(rows_[rows_by_head_[k]])];
        if (group.count++ == 0) group.first = static_cast<std::uint32_t>(k);
    }
}

RowRange PlateTable::RowsStartingWith(std::string_view head) const {
    if (head.size() != 3) return {};
    const Group* group = by_head_.Find(PackedHead(head));
    if (group == nullptr) return {};
    const std::size_t* first = rows_by_head_.data() + group->first;
    return {first, first + group->count};
}

}  // namespace varnel
