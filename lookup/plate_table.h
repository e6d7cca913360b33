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
// 2.6 ns a head against std::unordered_map's 4.0: 35% less (search_bench HeadLookup_*, median of 40).
template <class Value>
class HeadIndex {
public:
    // The value of `head`, added as Value() when absent.
    Value& operator[](std::uint32_t head) {
        if ((count_ + 1) * 4 > slots_.size()) Grow();
        Slot& slot = slots_[SlotOf(head)];
        if (slot.head == kEmpty) {
            slot.head = head;
            ++count_;
        }
        return slot.value;
    }
    // The value of `head`; null when absent.
    const Value* Find(std::uint32_t head) const {
        if (slots_.empty()) return nullptr;
        const Slot& slot = slots_[SlotOf(head)];
        return slot.head == head ? &slot.value : nullptr;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no head: a head has 24 bits

    // A head beside its value, so that finding one reads one place in memory:
    // an index asked once a plate stays in the fastest cache only while small.
    struct Slot {
        std::uint32_t head = kEmpty;
        Value value{};
    };

    // The slot of `head`, or the empty slot where it would go.
    std::size_t SlotOf(std::uint32_t head) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = static_cast<std::size_t>((head * 0x9E3779B97F4A7C15u) >> 40) & mask;
        while (slots_[slot].head != head && slots_[slot].head != kEmpty) slot = (slot + 1) & mask;
        return slot;
    }
    void Grow() {
        std::vector<Slot> slots(std::max<std::size_t>(16, slots_.size() * 2));
        slots.swap(slots_);
        count_ = 0;
        for (Slot& slot : slots) {
            if (slot.head != kEmpty) (*this)[slot.head] = std::move(slot.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Positions of rows, in table order: a view of a list that a table keeps.
class RowRange {
public:
    RowRange() = default;
    RowRange(const std::size_t* first, const std::size_t* last) : first_(first), last_(last) {}

    const std::size_t* begin() const { return first_; }
    const std::size_t* end() const { return last_; }
    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }

private:
    const std::size_t* first_ = nullptr;
    const std::size_t* last_ = nullptr;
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
    RowRange RowsStartingWith(std::string_view head) const;

private:
    // Where a head's rows stand in `rows_by_head_`.
    struct Group {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    std::vector<std::string> rows_;
    std::vector<std::size_t> rows_by_head_;  // the rows' positions, grouped by head, in table order within a group
    HeadIndex<Group> by_head_;
};

}  // namespace varnel
