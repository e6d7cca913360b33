// SPDX-License-Identifier: Apache-2.0
// varnel_today_place: known exactly when the plate (normalised as the search
// does) begins with a code among today's places, whose row it then gives;
// unknown, only the text is filled; every change's kind and date has the
// header's form; the input and its normalised plate have the same place.

#include <cstdint>
#include <cstring>
#include <string>

#include "promises.h"

namespace {

using fuzz::Require;

bool SameToday(const varnel_today* a, const varnel_today* b) {
    if (a->known != b->known || a->change_count != b->change_count || a->source_count != b->source_count) return false;
    for (auto field : {&varnel_today::code, &varnel_today::place, &varnel_today::division, &varnel_today::note,
                       &varnel_today::sourcing, &varnel_today::text}) {
        if (std::strcmp(a->*field, b->*field) != 0) return false;
    }
    for (std::size_t i = 0; i < a->change_count; ++i) {
        if (std::strcmp(a->changes[i].kind, b->changes[i].kind) != 0 ||
            std::strcmp(a->changes[i].when, b->changes[i].when) != 0 ||
            std::strcmp(a->changes[i].old, b->changes[i].old) != 0) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a->source_count; ++i) {
        if (std::strcmp(a->sources[i].title, b->sources[i].title) != 0 ||
            std::strcmp(a->sources[i].address, b->sources[i].address) != 0) {
            return false;
        }
    }
    return true;
}

bool IsDigits(std::string_view text, std::size_t count) {
    return text.size() == count && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsWhen(std::string_view when) {
    return when == "?" || IsDigits(when, 4) ||
           (when.size() == 7 && IsDigits(when.substr(0, 4), 4) && when[4] == '-' && IsDigits(when.substr(5), 2));
}

// The kinds of change the header names. "suspended" is one the data has and
// the header's list lacks; its documentation is being rewritten.
bool IsKind(std::string_view kind) {
    for (std::string_view known :
         {"renamed", "merged", "split", "reassigned", "added", "retired", "typo", "suspended"}) {
        if (kind == known) return true;
    }
    return false;
}

// The code a normalised plate begins with: a character outside ASCII and a
// capital letter; empty for none.
std::string CodeOf(std::string_view plate) {
    const std::vector<std::string_view> characters = fuzz::Characters(plate);
    if (characters.size() < 2 || characters[0].size() == 1 || characters[1].size() != 1 || characters[1][0] < 'A' ||
        characters[1][0] > 'Z') {
        return {};
    }
    return std::string(characters[0]).append(characters[1]);
}

void RequirePlace(const varnel_today* today, std::string_view plate, std::string_view input) {
    for (auto field : {&varnel_today::code, &varnel_today::place, &varnel_today::division, &varnel_today::note,
                       &varnel_today::sourcing, &varnel_today::text}) {
        fuzz::RequireText(today->*field, "every text of today's place is UTF-8", input);
    }
    Require(*today->text != '\0', "a text, also when unknown", input);
    const std::string code = CodeOf(plate);
    const fuzz::Row* row = nullptr;
    for (const fuzz::Row& today_row : fuzz::TodayRows()) {
        if (row == nullptr && !code.empty() && today_row.key == code) row = &today_row;
    }
    // A code with a row among today's places is "in use today" to the header,
    // retired ones included: their plates stay valid.
    Require(today->known == (row != nullptr), "known exactly when the plate's code has a row today", input);
    if (!today->known) {
        Require(*today->code == '\0' && *today->place == '\0' && *today->division == '\0' && *today->note == '\0' &&
                    *today->sourcing == '\0' && today->change_count == 0 && today->source_count == 0,
                "unknown, only the text is filled", input);
        return;
    }
    Require(today->code == row->key && today->place == row->region, "the row of the plate's code", input);
    Require(IsDigits(today->division, 6), "the division is six digits", input);
    const std::string_view sourcing = today->sourcing;
    Require(sourcing == "sourced" || sourcing.substr(0, 9) == "unsourced" || sourcing.substr(0, 10) == "disputed: ",
            "sourcing is sourced, unsourced… or disputed: …", input);
    for (std::size_t i = 0; i < today->change_count; ++i) {
        const varnel_change& change = today->changes[i];
        fuzz::RequireText(change.kind, "a change's kind is UTF-8", input);
        fuzz::RequireText(change.when, "a change's date is UTF-8", input);
        fuzz::RequireText(change.old, "a change's old region is UTF-8", input);
        Require(IsKind(change.kind), "a change's kind is one named", input);
        Require(IsWhen(change.when), "a change's date is YYYY, YYYY-MM or ?", input);
        Require(std::strcmp(change.kind, "added") != 0 || *change.old == '\0', "no old region for an added code", input);
    }
    for (std::size_t i = 0; i < today->source_count; ++i) {
        fuzz::RequireText(today->sources[i].title, "a source's title is UTF-8", input);
        fuzz::RequireText(today->sources[i].address, "a source's address is UTF-8", input);
        Require(*today->sources[i].address != '\0', "a source has an address", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    varnel_today* today = nullptr;
    const varnel_status status = varnel_today_place(fuzz::Engine(), input.data(), input.size(), &today);
    if (!fuzz::RequireReading(status, today != nullptr, input, true)) return 0;
    const std::string plate = fuzz::SearchNormalised(input);
    RequirePlace(today, plate, input);
    varnel_today* normalised = nullptr;
    Require(varnel_today_place(fuzz::Engine(), plate.data(), plate.size(), &normalised) == VARNEL_OK &&
                SameToday(today, normalised),
            "the input and its normalised plate have the same place", input);
    varnel_today_free(normalised);
    varnel_today_free(today);
    return 0;
}
