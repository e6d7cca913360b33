// SPDX-License-Identifier: Apache-2.0
// varnel_suggest: at most three suggestions, fewest characters changed first,
// no two alike, each a plate as the search would take it; with must_be_valid
// only valid plates, and every valid one given without it; each one the search
// finds or the check finds valid; nothing for a valid plate found as it is, nor
// for a text with a character outside GBK other than "•".

#include <cstdint>
#include <cstring>
#include <string>

#include "promises.h"

namespace {

using fuzz::Require;

varnel_suggestions* Suggest(std::string_view input, int auto_adjust, int must_be_valid) {
    varnel_suggestions* suggestions = nullptr;
    const varnel_status status =
        varnel_suggest(fuzz::Engine(), input.data(), input.size(), auto_adjust, must_be_valid, &suggestions);
    return fuzz::RequireReading(status, suggestions != nullptr, input, false) ? suggestions : nullptr;
}

bool IsValid(const char* plate) {
    varnel_check* check = nullptr;
    const bool valid = varnel_check_plate(fuzz::Engine(), plate, VARNEL_NUL_TERMINATED, &check) == VARNEL_OK && check->valid;
    varnel_check_free(check);
    return valid;
}

// The outcome of the search for `text`; VARNEL_REJECTED for text it refuses.
varnel_outcome LookUp(std::string_view text, int auto_adjust, std::string* plate = nullptr) {
    varnel_lookup* lookup = nullptr;
    if (varnel_lookup_plate(fuzz::Engine(), text.data(), text.size(), auto_adjust, &lookup) != VARNEL_OK) {
        return VARNEL_REJECTED;
    }
    const varnel_outcome outcome = lookup->outcome;
    if (plate != nullptr) *plate = lookup->plate;
    varnel_lookup_free(lookup);
    return outcome;
}

bool Contains(const varnel_suggestions* suggestions, const char* plate) {
    for (std::size_t i = 0; i < suggestions->count; ++i) {
        if (std::strcmp(suggestions->items[i].plate, plate) == 0) return true;
    }
    return false;
}

void RequireSuggestions(const varnel_suggestions* suggestions, std::string_view input, int auto_adjust,
                        int must_be_valid) {
    Require(suggestions->count <= 3, "at most three suggestions", input);
    for (std::size_t i = 0; i < suggestions->count; ++i) {
        const varnel_suggestion& item = suggestions->items[i];
        fuzz::RequireText(item.plate, "a suggestion is UTF-8", input);
        Require(i == 0 || suggestions->items[i - 1].changed <= item.changed, "fewest characters changed first", input);
        for (std::size_t k = 0; k < i; ++k) {
            Require(std::strcmp(suggestions->items[k].plate, item.plate) != 0, "no suggestion twice", input);
        }
        std::string searched;
        const varnel_outcome outcome = LookUp(item.plate, auto_adjust, &searched);
        Require(outcome != VARNEL_REJECTED && searched == item.plate, "a suggestion is a plate as the search takes it",
                input);
        const bool valid = IsValid(item.plate);
        Require(valid || !must_be_valid, "with must_be_valid only valid plates", input);
        Require(valid || outcome == VARNEL_FOUND, "a suggestion is found by the search or valid", input);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int auto_adjust : {1, 0}) {
        varnel_suggestions* any = Suggest(input, auto_adjust, 0);
        if (any == nullptr) return 0;
        varnel_suggestions* valid = Suggest(input, auto_adjust, 1);
        RequireSuggestions(any, input, auto_adjust, 0);
        RequireSuggestions(valid, input, auto_adjust, 1);
        for (std::size_t i = 0; i < any->count; ++i) {
            Require(!IsValid(any->items[i].plate) || Contains(valid, any->items[i].plate),
                    "must_be_valid keeps every valid suggestion", input);
        }
        // A valid plate found as it is has none.
        varnel_check* check = nullptr;
        if (varnel_check_plate(fuzz::Engine(), input.data(), input.size(), &check) == VARNEL_OK && check->valid &&
            LookUp(input, auto_adjust) == VARNEL_FOUND) {
            Require(any->count == 0, "nothing for a valid plate found as it is", input);
        }
        varnel_check_free(check);
        // Outside GBK only "•" is taken: the text without it must be GBK, or there is nothing.
        std::string without_bullets(input);
        for (std::size_t at; (at = without_bullets.find("\u2022")) != std::string::npos;) without_bullets.erase(at, 3);
        varnel_check* gbk = nullptr;
        if (varnel_check_plate(fuzz::Engine(), without_bullets.data(), without_bullets.size(), &gbk) == VARNEL_NOT_GBK) {
            Require(any->count == 0, "no suggestion for a character outside GBK but \"•\"", input);
        }
        varnel_check_free(gbk);
        varnel_suggestions_free(valid);
        varnel_suggestions_free(any);
    }
    return 0;
}
