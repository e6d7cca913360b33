// SPDX-License-Identifier: Apache-2.0
#pragma once
// The whole-plate check: is a typed plate a plate at all, of which kind, and if
// not, why not. Text is GBK bytes; positions for people count characters from 1,
// a Chinese character counting one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// The forms a plate can take. The civil ones are those of GA 36 《中华人民共和国
// 机动车号牌》 and of the emergency-rescue plates; ArmedPolice, CivilAviation and
// Military are outside the civil system and are recognised only to be named.
// The embassy and consulate plates of the forms issued since 2017 and 2018 are
// kinds of their own, beside the older forms, which stay valid.
enum class PlateKind : std::uint8_t {
    None,  // no form could be told
    Ordinary,
    SmallNewEnergy,
    LargeNewEnergy,
    Police,
    Coach,
    Trailer,
    TestVehicle,
    OversizeVehicle,
    Consulate,
    HongKongMacau,
    EmergencyRescue,
    Embassy,
    ArmedPolice,
    CivilAviation,
    Military,
    EmbassySince2017,    // six digits, then 使
    ConsulateSince2018,  // the province, five digits, then 领
};

enum class Energy : std::uint8_t { None, BatteryElectric, NotBatteryElectric };

// The plate's colour as a camera or a person saw it, and its rows of
// characters: what the text cannot show (plate_types.h reads and weighs them).
// Green is the gradient green of the small new-energy plate, YellowGreen the
// yellow and green of the large one.
enum class PlateColour : std::uint8_t { None, Blue, Yellow, White, Black, Green, YellowGreen };
enum class PlateRows : std::uint8_t { None, Single, Double };

// Why a plate is not a civil plate: one problem, the leftmost one found.
enum class PlateProblem : std::uint8_t {
    None,
    WrongLength,             // `length` characters where the form has another count
    NotAProvince,            // the first character is no province-level abbreviation
    SeparatorAfterProvince,  // a blank or "·" after it, outside the emergency-rescue plate
    FullWidth,               // a full-width letter or digit where a letter or digit stands
    OfficeNotALetter,        // the second character of a code is no letter
    UnknownOffice,           // the province has no such office letter in use
    OnlyHongKongMacau,       // 粤Z outside the Hong Kong and Macau plates
    HongKongMacauOutsideYueZ,  // 港 or 澳 after another code than 粤Z
    SuffixNotLast,           // 警, 学, 挂, 试, 超, 领, 港 or 澳 before the end
    EmbassyNotFirst,         // 使 neither first nor last
    NotDigitOrLetter,
    DigitOnly,               // anything but a digit where only digits stand
    LetterIOrO,              // I or O in a serial
    TooManyLetters,          // a third letter in a serial
    LettersMisplaced,        // two letters in positions no combination allows
    NotAnEnergyLetter,
    NotARescueTeam,          // the emergency-rescue plate's second character
    NotCivil,                // a form outside the civil system
    LetterNotSeen,           // a letter where the sources show only digits, of a form issued since 2017
    ColourContradicts,       // the colour (and rows) seen are those of no plate of the text's kind
};

// The outcome of one check. `position`, `character` and `other_position` say
// where the problem is; CheckReason turns them into text only when asked.
struct PlateCheck {
    bool valid = false;
    PlateKind kind = PlateKind::None;
    Energy energy = Energy::None;
    PlateProblem problem = PlateProblem::None;
    std::size_t length = 0;          // characters in the normalised plate
    std::size_t position = 0;        // 1-based character; 0 for none
    std::size_t other_position = 0;  // the first letter of a misplaced pair
    std::uint16_t character = 0;     // at `position`: one byte, or lead byte << 8 | trail byte
    std::int8_t province = -1;       // index of the province character, -1 for none
    char office = 0;                 // the office letter, 0 for none
    PlateColour colour = PlateColour::None;  // seen, when it contradicts the kind
    PlateRows rows = PlateRows::None;
};

// Checks whose fields are all equal have the same texts: for keeping each
// distinct check's texts once. Inline: coding checks in bulk asks them of
// nearly every plate.
inline bool operator==(const PlateCheck& a, const PlateCheck& b) {
    return a.valid == b.valid && a.kind == b.kind && a.energy == b.energy && a.problem == b.problem &&
           a.length == b.length && a.position == b.position && a.other_position == b.other_position &&
           a.character == b.character && a.province == b.province && a.office == b.office &&
           a.colour == b.colour && a.rows == b.rows;
}
struct PlateCheckHash {
    std::size_t operator()(const PlateCheck& check) const {
        // The small fields packed into one number, the unbounded length and the
        // colour seen mixed in.
        const std::uint64_t packed =
            static_cast<std::uint64_t>(check.valid) | static_cast<std::uint64_t>(check.kind) << 1 |
            static_cast<std::uint64_t>(check.energy) << 6 | static_cast<std::uint64_t>(check.problem) << 8 |
            static_cast<std::uint64_t>(check.position & 0xFF) << 16 |
            static_cast<std::uint64_t>(check.other_position & 0xFF) << 24 |
            static_cast<std::uint64_t>(check.character) << 32 |
            static_cast<std::uint64_t>(static_cast<std::uint8_t>(check.province)) << 48 |
            static_cast<std::uint64_t>(static_cast<unsigned char>(check.office)) << 56;
        // Mixed so that the high half reaches a 32-bit size_t too (std::hash of
        // a 64-bit number there keeps only its low half).
        const std::uint64_t seen = static_cast<std::uint64_t>(check.length) << 6 |
                                   static_cast<std::uint64_t>(check.colour) << 2 | static_cast<std::uint64_t>(check.rows);
        std::uint64_t mixed = packed ^ (seen * 0x9E3779B97F4A7C15u);
        mixed = (mixed ^ (mixed >> 32)) * 0xD6E8FEB86659FD93u;
        return static_cast<std::size_t>(mixed ^ (mixed >> 32));
    }
};

// The issuing codes in use, province character + office letter ("京N"), asked
// once per plate. Built once from a list such as the table of today's places.
class IssuingCodes {
public:
    // Every code is a province-level abbreviation followed by a capital letter;
    // any other entry throws std::invalid_argument naming it.
    explicit IssuingCodes(const std::vector<std::string_view>& codes_gbk);

    // `province_gbk` is one of the 31 province-level abbreviations.
    static bool HasProvince(std::string_view province_gbk);
    // The province has the office letter in use (O always: see plate_check.cpp).
    bool HasOffice(std::string_view province_gbk, char letter) const;
    // The same, the province given by its index as in PlateCheck::province.
    bool HasOffice(int province, char letter) const;
    // Where the first entry `code_gbk` ("京N") stands in the list of codes
    // given; none for a code not in the list.
    std::optional<std::size_t> Position(std::string_view code_gbk) const;

private:
    // Where each code stands, by province (in table order) and letter; -1 for none.
    std::array<std::array<std::int32_t, 26>, 31> positions_;
};

// The characters of the longest plate, the emergency-rescue and new-energy ones.
inline constexpr std::size_t kLongestPlate = 8;

// `entry_gbk` is read as NormalizedPlate makes it, as the search reads it;
// blanks and "·" directly after its second character are ignored, and directly
// after its first on the emergency-rescue plate, which prints one there.
// Allocates nothing unless the entry is longer than any plate (NormalizedPlate).
PlateCheck CheckPlate(std::string_view entry_gbk, const IssuingCodes& codes);

// The kind's name (empty for None), the energy text (empty for None), GBK.
std::string_view PlateKindName(PlateKind kind);
std::string_view EnergyName(Energy energy);

// One sentence for a person on why the plate is invalid, e.g.
// "第5位“I”：序号不使用字母I和O"; empty for a valid plate.
std::string CheckReason(const PlateCheck& check);
// The check with only the fields its reason tells (the others as a new
// PlateCheck has them): checks with equal keys have one reason, which
// CheckReason makes of the key as well, so that a reason can be made once for
// many plates. Keys are told apart by operator== and PlateCheckHash.
PlateCheck ReasonKey(const PlateCheck& check);
// The check with only the fields its answer shows: valid, kind, energy, the
// position of a problem, and ReasonKey's. Checks with equal keys have one
// answer (answer_json.h), so that it can be written once for many plates.
PlateCheck AnswerKey(const PlateCheck& check);

// The characters a plate can begin with, GBK: the 31 province-level
// abbreviations in GA 36's order, then 使; and those a plate can end with: the
// classification characters 警 学 挂 试 超 领 港 澳 ("应急" is two). For finding
// plates in text; the embassy plate since 2017, which begins with a digit and
// ends in 使, is found by its own rule (plate_scanner.h).
const std::vector<std::string_view>& PlateFirstCharacters();
const std::vector<std::string_view>& PlateSuffixCharacters();

extern const std::string_view kCheckHeading;  // "号牌校验："

// What the check says, as the front ends show it after "号牌校验：":
// "有效，小型新能源汽车号牌（纯电动）", or "无效，" and the reason.
std::string CheckVerdict(const PlateCheck& check);
// Its two halves as a table shows them: the kind with its energy in brackets
// ("小型新能源汽车号牌（纯电动）", empty for none), and "有效" or "无效，" and the reason.
std::string KindText(const PlateCheck& check);
std::string ValidityText(const PlateCheck& check);

}  // namespace varnel
