// SPDX-License-Identifier: Apache-2.0
// varnel_lookup_plate: the plate given back is the input normalised as the
// header says; "rejected" is fewer than three bytes of it; the precision and
// its text go together; the regions are rows of the old table, in its order;
// the normalised plate is looked up as the input is; a NUL-terminated text is
// read as the same text with its length.

#include <cstdint>
#include <cstring>
#include <string>

#include "promises.h"

namespace {

using fuzz::Require;

bool SameLookup(const varnel_lookup* a, const varnel_lookup* b) {
    if (a->outcome != b->outcome || std::strcmp(a->plate, b->plate) != 0 || a->precision != b->precision ||
        std::strcmp(a->precision_text, b->precision_text) != 0 || a->region_count != b->region_count) {
        return false;
    }
    for (std::size_t i = 0; i < a->region_count; ++i) {
        if (std::strcmp(a->regions[i], b->regions[i]) != 0) return false;
    }
    return true;
}

// The old table's row that `region` stands for: the first at or after `from`
// whose region it is, whole or cut (the results area shows 100 bytes of a
// region); the table's size for none.
std::size_t RowOf(const char* region, std::size_t from) {
    const std::string_view shown = region;
    const auto& table = fuzz::OldTable();
    for (std::size_t row = from; row < table.size(); ++row) {
        if (std::string_view(table[row].region).substr(0, shown.size()) == shown && !shown.empty()) return row;
    }
    return table.size();
}

void LookUp(std::string_view input, int auto_adjust) {
    varnel_lookup* lookup = nullptr;
    const varnel_status status =
        varnel_lookup_plate(fuzz::Engine(), input.data(), input.size(), auto_adjust, &lookup);
    if (!fuzz::RequireReading(status, lookup != nullptr, input, true)) return;

    fuzz::RequireText(lookup->plate, "the plate is UTF-8", input);
    fuzz::RequireText(lookup->precision_text, "the precision text is UTF-8", input);
    const std::string normalised = fuzz::SearchNormalised(input);
    const bool rejected = fuzz::GbkBytes(normalised) < 3;
    Require(rejected == (lookup->outcome == VARNEL_REJECTED), "rejected exactly when under three bytes once normalised",
            input);
    Require(lookup->plate == (rejected ? std::string() : normalised), "the plate is the input normalised, \"\" when rejected",
            input);
    Require(lookup->outcome == VARNEL_REJECTED || lookup->outcome == VARNEL_FOUND || lookup->outcome == VARNEL_NOT_FOUND,
            "an outcome of the enumeration", input);
    Require((lookup->precision == 0) == (*lookup->precision_text == '\0'), "a precision exactly when it has a text",
            input);
    // The first pass compares as many bytes as the plate has, or six.
    const std::size_t first_pass = auto_adjust ? fuzz::GbkBytes(normalised) : 6;
    Require(lookup->precision <= first_pass, "the precision is a pass's: at most the bytes of the first", input);
    Require((lookup->region_count > 0) == (lookup->outcome == VARNEL_FOUND), "regions exactly when found", input);
    std::size_t row = 0;
    for (std::size_t i = 0; i < lookup->region_count; ++i) {
        fuzz::RequireText(lookup->regions[i], "each region is UTF-8", input);
        row = RowOf(lookup->regions[i], row);
        Require(row < fuzz::OldTable().size(), "each region is a row of the old table, in table order", input);
        ++row;
    }

    // The plate given back is looked up as the input is.
    if (!rejected) {
        varnel_lookup* again = nullptr;
        Require(varnel_lookup_plate(fuzz::Engine(), lookup->plate, VARNEL_NUL_TERMINATED, auto_adjust, &again) ==
                        VARNEL_OK &&
                    SameLookup(lookup, again),
                "the normalised plate is looked up as the input", input);
        varnel_lookup_free(again);
    }
    // A text ending at its NUL reads as the same text with its length.
    const std::string terminated(input);
    varnel_lookup* by_nul = nullptr;
    Require(varnel_lookup_plate(fuzz::Engine(), terminated.c_str(), VARNEL_NUL_TERMINATED, auto_adjust, &by_nul) ==
                    VARNEL_OK &&
                SameLookup(lookup, by_nul),
            "VARNEL_NUL_TERMINATED reads up to the NUL", input);
    varnel_lookup_free(by_nul);
    varnel_lookup_free(lookup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    LookUp(input, 1);
    LookUp(input, 0);
    return 0;
}
