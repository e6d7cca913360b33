// SPDX-License-Identifier: Apache-2.0
#include "finding.h"

#include <algorithm>

#include "look_alikes.h"

namespace varnel {
namespace {

// Full-width digits and letters (０-９, Ａ-Ｚ, ａ-ｚ: 0xA3 followed by the ASCII code + 0x80) become ASCII.
std::string WithAsciiForFullWidth(std::string_view gbk) {
    std::string out;
    for (std::size_t i = 0; i < gbk.size(); i += GbkCharLength(gbk, i)) {
        const auto trail = static_cast<unsigned char>(i + 1 < gbk.size() ? gbk[i + 1] : 0);
        const char ascii = static_cast<char>(trail - 0x80);
        if (GbkCharLength(gbk, i) == 2 && static_cast<unsigned char>(gbk[i]) == 0xA3 &&
            ((ascii >= '0' && ascii <= '9') || (ascii >= 'A' && ascii <= 'Z') || (ascii >= 'a' && ascii <= 'z'))) {
            out.push_back(ascii);
        } else {
            out.append(gbk.substr(i, GbkCharLength(gbk, i)));
        }
    }
    return out;
}

constexpr std::string_view kMiddleDot = "·";

// Position just after the blanks and middle dots that follow the first character.
std::size_t SeparatorsEnd(std::string_view gbk) {
    std::size_t i = gbk.empty() ? 0 : GbkCharLength(gbk, 0);
    for (;;) {
        if (i < gbk.size() && gbk[i] == ' ') {
            ++i;
        } else if (gbk.substr(i, kMiddleDot.size()) == kMiddleDot) {
            i += kMiddleDot.size();
        } else {
            return i;
        }
    }
}

std::string WithoutSeparators(std::string_view gbk) {
    const std::size_t first = gbk.empty() ? 0 : GbkCharLength(gbk, 0);
    return std::string(gbk.substr(0, first)).append(gbk.substr(SeparatorsEnd(gbk)));
}

// O and I after the first letter as 0 and 1, for each letter that no key uses.
std::string WithDigitsForLookAlikes(std::string_view gbk, std::string_view unused_letters) {
    std::string out(gbk);
    std::size_t i = SeparatorsEnd(gbk);
    if (i < gbk.size()) i += GbkCharLength(gbk, i);
    for (; i < out.size(); i += GbkCharLength(out, i)) {
        const char upper = out[i] >= 'a' && out[i] <= 'z' ? static_cast<char>(out[i] - 'a' + 'A') : out[i];
        if ((upper == 'O' || upper == 'I') && unused_letters.find(upper) != std::string_view::npos) {
            out[i] = upper == 'O' ? '0' : '1';
        }
    }
    return out;
}

// Of O and I, the letters that no key of the table holds.
std::string UnusedKeyLetters(const PlateTable& table) {
    std::string unused = "OI";
    for (std::size_t row = 0; row < table.Count(); ++row) {
        const std::string& text = table.Row(row);
        const std::string_view key = std::string_view(text).substr(0, text.find(','));
        for (std::size_t i = 0; i < key.size(); i += GbkCharLength(key, i)) {
            const std::size_t at = unused.find(key[i]);
            if (at != std::string::npos) unused.erase(at, 1);
        }
    }
    return unused;
}

std::string_view WithoutBlanksAround(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

// Whether a plate (GBK, as searched), whose search ended in `outcome`, is found
// as it is: by the table's search, or by its code among today's places, or,
// valid, of a form without a code (the embassy plates, the consulate plate
// since 2018), which neither can find.
bool FoundAsItIs(const TodayTable& today, std::string_view plate, SearchOutcome outcome) {
    if (outcome == SearchOutcome::Found || today.Find(PlateCode(plate)) != nullptr) return true;
    const PlateCheck check = CheckPlate(plate, today.Codes());
    return check.valid && check.office == 0;
}

// The single-byte characters that the typed fix replaced.
std::size_t CharactersChanged(std::string_view before, std::string_view after) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) changed += before[i] != after[i];
    return changed;
}

constexpr std::size_t kMostSuggestions = 3;

}  // namespace

Finding Find(const PlateTable& table, std::string_view gbk_entry, bool auto_adjust) {
    const Agreement agreement(table, gbk_entry, auto_adjust);
    Finding finding;
    if (agreement.Rejected()) return finding;
    for (std::size_t n = agreement.first_pass; n >= agreement.LastPass(); --n) {
        if (!PrecisionText(n).empty()) {
            finding.precision_bytes = n;
            finding.precision_text = PrecisionText(n);
        }
    }
    finding.outcome = agreement.found_pass != 0 ? SearchOutcome::Found : SearchOutcome::NotFound;
    for (std::size_t index : agreement.candidates) {
        if (agreement.Finds(table, index)) finding.regions.emplace_back(index, FoundRegion(table, index));
    }
    finding.plate = std::string(agreement.plate);
    return finding;
}

std::vector<Suggestion> Suggestions(const Engine& engine, std::string_view utf8, SearchOutcome outcome,
                                    bool auto_adjust, bool must_be_valid) {
    const PlateTable& table = engine.Table();
    const TodayTable& today = engine.Today();
    std::string gbk;
    bool changed = false;
    if (engine.Codec().ToGbk(utf8, gbk) != GbkCodec::Result::Converted) {
        // "•" is no GBK character: it can only be dropped before the conversion.
        constexpr std::string_view kBullet = "\xE2\x80\xA2";
        std::string without(utf8);
        for (std::size_t at; (at = without.find(kBullet)) != std::string::npos;) without.erase(at, kBullet.size());
        if (engine.Codec().ToGbk(without, gbk) != GbkCodec::Result::Converted) return {};
        changed = true;
    }
    std::vector<Suggestion> suggestions;
    // Every fix at once: the search agrees on a plate's first bytes, so a variant
    // with only some of the fixes would be found as well, and tell less.
    const std::string formed = WithoutSeparators(WithAsciiForFullWidth(WithoutBlanksAround(gbk)));
    const std::string typed = WithDigitsForLookAlikes(formed, UnusedKeyLetters(table));
    if (changed || typed != gbk) {
        Finding finding = Find(table, typed, auto_adjust);
        const bool valid = CheckPlate(finding.plate, today.Codes()).valid;
        if ((finding.outcome == SearchOutcome::Found || (valid && FoundAsItIs(today, finding.plate, finding.outcome))) &&
            (valid || !must_be_valid)) {
            suggestions.push_back({std::move(finding.plate), CharactersChanged(formed, typed)});
        }
    }
    // A valid plate found as it is, its form fixed or not, is no camera's
    // misreading; one that was typed so has no typed fix either.
    const std::string plate = NormalizePlate(formed);
    const SearchOutcome plate_outcome =
        !changed && plate == NormalizePlate(gbk) ? outcome : Find(table, plate, auto_adjust).outcome;
    if (!CheckPlate(plate, today.Codes()).valid || !FoundAsItIs(today, plate, plate_outcome)) {
        for (LookAlike& look_alike : LookAlikes(today, plate, kMostSuggestions)) {
            const bool known = std::any_of(suggestions.begin(), suggestions.end(),
                                           [&](const Suggestion& s) { return s.plate == look_alike.plate; });
            if (!known) suggestions.push_back({std::move(look_alike.plate), look_alike.changed});
        }
    }
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.changed < b.changed; });
    if (suggestions.size() > kMostSuggestions) suggestions.resize(kMostSuggestions);
    return suggestions;
}

}  // namespace varnel
