// SPDX-License-Identifier: Apache-2.0
#pragma once
// The plate prefix table: rows "key,region" as GBK bytes, in table order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// The three bytes of a row's or plate's head (a province character and a
// letter) as one number: cheaper to hash than text.
inline std::uint32_t PackedHead(std::string_view head) {
    return static_cast<unsigned char>(head[0]) << 16 | static_cast<unsigned char>(head[1]) << 8 |
           static_cast<unsigned char>(head[2]);
}

// Values by a head (PackedHead), found without hashing text or dividing: open
// addressing in a table of a power of two slots, never more than a quarter
// full, since most heads asked for by plates read in bulk are absent, and an
// absent head is looked for until an empty slot.
template <class Value>
class HeadIndex {
public:
    // The value of `head`, added as Value() when absent.
    Value& operator[](std::uint32_t head) {
        if ((count_ + 1) * 4 > heads_.size()) Grow();
        const std::size_t slot = SlotOf(head);
        if (heads_[slot] == kEmpty) {
            heads_[slot] = head;
            ++count_;
        }
        return values_[slot];
    }
    // The value of `head`; null when absent.
    const Value* Find(std::uint32_t head) const {
        if (heads_.empty()) return nullptr;
        const std::size_t slot = SlotOf(head);
        return heads_[slot] == head ? &values_[slot] : nullptr;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no head: a head has 24 bits

    // The slot of `head`, or the empty slot where it would go.
    std::size_t SlotOf(std::uint32_t head) const {
        const std::size_t mask = heads_.size() - 1;
        std::size_t slot = static_cast<std::size_t>((head * 0x9E3779B97F4A7C15u) >> 40) & mask;
        while (heads_[slot] != head && heads_[slot] != kEmpty) slot = (slot + 1) & mask;
        return slot;
    }
    void Grow() {
        std::vector<std::uint32_t> heads(std::max<std::size_t>(16, heads_.size() * 2), kEmpty);
        std::vector<Value> values(heads.size());
        heads.swap(heads_);
        values.swap(values_);
        count_ = 0;
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (heads[i] != kEmpty) (*this)[heads[i]] = std::move(values[i]);
        }
    }

    std::vector<std::uint32_t> heads_;
    std::vector<Value> values_;
    std::size_t count_ = 0;
};

// The rows of the built-in listing, in table order.
const std::vector<std::string_view>& PlateListing();

class PlateTable {
public:
    explicit PlateTable(std::vector<std::string> rows);
    PlateTable(const PlateTable&) = delete;  // the index points into the rows
    PlateTable& operator=(const PlateTable&) = delete;

    std::size_t Count() const { return rows_.size(); }
    const std::string& Row(std::size_t index) const { return rows_.at(index); }

    // Positions, in table order, of the rows whose first three bytes are `head`.
    // Every search pass compares at least three bytes, so only these rows can
    // ever agree with a plate that begins with `head`.
    const std::vector<std::size_t>& RowsStartingWith(std::string_view head) const;

private:
    std::vector<std::string> rows_;
    HeadIndex<std::vector<std::size_t>> by_head_;
};

}  // namespace varnel
