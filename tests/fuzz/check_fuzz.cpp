// SPDX-License-Identifier: Apache-2.0
// varnel_check_plate: the fields agree with one another as the header says
// (a reason and a position exactly when invalid, the names of the kind and the
// energy, the verdict's two beginnings, armed police never valid); the text is
// read as the search reads it, so checking the input and checking the plate
// varnel_lookup_plate gives back agree; the length counts the characters
// checked; a blank directly after the second character changes nothing.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "promises.h"

namespace {

using fuzz::Require;

bool SameCheck(const varnel_check* a, const varnel_check* b) {
    return a->valid == b->valid && a->kind == b->kind && std::strcmp(a->kind_name, b->kind_name) == 0 &&
           a->energy == b->energy && std::strcmp(a->energy_name, b->energy_name) == 0 &&
           std::strcmp(a->reason, b->reason) == 0 && a->position == b->position && a->length == b->length &&
           std::strcmp(a->verdict, b->verdict) == 0;
}

varnel_check* Check(std::string_view text) {
    varnel_check* check = nullptr;
    Require(varnel_check_plate(fuzz::Engine(), text.data(), text.size(), &check) == VARNEL_OK, "the text is checked",
            text);
    return check;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Blanks and "·" that the check passes over: a blank, an ideographic blank, a middle dot.
bool IsIgnorable(std::string_view character) { return character == " " || character == "\u3000" || character == "\u00B7"; }

// The characters the check counts in a normalised plate. The code passes over
// blanks and "·" directly after the first character (where only the
// emergency-rescue plate may have them) and directly after the second, and
// counts those anywhere else; the header's sentence ("after its second
// character") is being rewritten to say so.
std::vector<std::string_view> CheckedCharacters(std::string_view plate) {
    std::vector<std::string_view> checked;
    for (std::string_view character : fuzz::Characters(plate)) {
        if ((checked.size() == 1 || checked.size() == 2) && IsIgnorable(character)) continue;
        checked.push_back(character);
    }
    return checked;
}

// Whether the reason names the character at the position: as it is, or by its
// value where it is a control character; or, at 2, the blank or "·" after the
// first character, where only the emergency-rescue plate may have one.
bool NamesCharacter(std::string_view reason, std::string_view plate, std::size_t position) {
    const std::vector<std::string_view> characters = fuzz::Characters(plate);
    if (position == 2 && characters.size() > 1 && IsIgnorable(characters[1]) &&
        reason.find(characters[1]) != std::string_view::npos) {
        return true;
    }
    const std::string_view character = CheckedCharacters(plate)[position - 1];
    const auto byte = static_cast<unsigned char>(character[0]);
    if (character.size() == 1 && (byte < 0x20 || byte == 0x7F)) {
        char value[8];
        std::snprintf(value, sizeof value, "0x%02X", byte);
        return reason.find(value) != std::string_view::npos;
    }
    return reason.find(character) != std::string_view::npos;
}

// The plate with a blank inserted directly after its second counted character;
// empty when it has fewer than two.
std::string WithBlankAfterSecond(std::string_view plate) {
    std::size_t length = 0, at = 0;
    for (std::string_view character : fuzz::Characters(plate)) {
        at += character.size();
        if ((length == 1 || length == 2) && IsIgnorable(character)) continue;
        if (++length == 2) return std::string(plate.substr(0, at)).append(" ").append(plate.substr(at));
    }
    return {};
}

void RequireFields(const varnel_check* check, std::string_view input) {
    for (const char* text : {check->kind_name, check->energy_name, check->reason, check->verdict}) {
        fuzz::RequireText(text, "every text of the check is UTF-8", input);
    }
    Require(check->valid == 0 || check->valid == 1, "valid is 1 or 0", input);
    Require(check->kind >= VARNEL_KIND_NONE && check->kind <= VARNEL_KIND_CONSULATE_SINCE_2018, "a kind of the enumeration",
            input);
    Require((check->kind == VARNEL_KIND_NONE) == (*check->kind_name == '\0'), "a kind's name exactly for a kind", input);
    Require(!(check->valid && check->kind == VARNEL_KIND_ARMED_POLICE), "the armed police's plate is never valid", input);
    const char* const energy_names[] = {"", "纯电动", "非纯电动"};
    Require(check->energy >= VARNEL_ENERGY_NONE && check->energy <= VARNEL_ENERGY_NOT_BATTERY_ELECTRIC &&
                std::strcmp(check->energy_name, energy_names[check->energy]) == 0,
            "the energy's name is its own", input);
    Require(check->valid == (*check->reason == '\0'), "a reason exactly when invalid", input);
    Require(!check->valid || check->position == 0, "no position for a valid plate", input);
    Require(check->position <= check->length, "the position is of a character of the plate", input);
    Require(StartsWith(check->verdict, check->valid ? "有效，" : "无效，"), "the verdict begins 有效， or 无效，", input);
    Require(check->valid || std::strstr(check->verdict, check->reason) != nullptr, "an invalid verdict gives the reason",
            input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    varnel_check* check = nullptr;
    const varnel_status status = varnel_check_plate(fuzz::Engine(), input.data(), input.size(), &check);
    if (!fuzz::RequireReading(status, check != nullptr, input, true)) return 0;
    RequireFields(check, input);

    // Read as the search reads it: the same as the plate the search gives back.
    varnel_lookup* lookup = nullptr;
    Require(varnel_lookup_plate(fuzz::Engine(), input.data(), input.size(), 1, &lookup) == VARNEL_OK,
            "what the check reads, the search reads", input);
    const std::string plate = lookup->outcome == VARNEL_REJECTED ? fuzz::SearchNormalised(input) : lookup->plate;
    varnel_lookup_free(lookup);
    varnel_check* normalised = Check(plate);
    Require(SameCheck(check, normalised), "the input and its normalised plate are checked alike", input);
    varnel_check_free(normalised);
    Require(check->length == CheckedCharacters(plate).size(), "the length counts the characters checked", input);
    Require(check->position == 0 || NamesCharacter(check->reason, plate, check->position),
            "the reason is about the character at the position", input);

    if (const std::string spaced = WithBlankAfterSecond(plate); !spaced.empty()) {
        varnel_check* with_blank = Check(spaced);
        Require(SameCheck(check, with_blank), "a blank directly after the second character is ignored", input);
        varnel_check_free(with_blank);
    }
    const std::string terminated(input);
    varnel_check* by_nul = nullptr;
    Require(varnel_check_plate(fuzz::Engine(), terminated.c_str(), VARNEL_NUL_TERMINATED, &by_nul) == VARNEL_OK &&
                SameCheck(check, by_nul),
            "VARNEL_NUL_TERMINATED reads up to the NUL", input);
    varnel_check_free(by_nul);
    varnel_check_free(check);
    return 0;
}
