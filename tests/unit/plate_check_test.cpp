// SPDX-License-Identifier: Apache-2.0
// The whole-plate check: one table of plates with their verdicts and reasons,
// and agreement with a model of the rules written out as regular expressions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lookup/answer_json.h"
#include "lookup/engine.h"
#include "lookup/plate_check.h"
#include "lookup/plate_search.h"

namespace varnel {
namespace {

// Every allocation through operator new, counted where a test looks.
std::size_t allocations = 0;

}  // namespace
}  // namespace varnel

// Out of line, like the deletes, so that the compiler pairs no new-expression
// with malloc() and free().
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++varnel::allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// The no-throw form too (std::stable_sort's buffer takes it), so that every
// block the deletes free came from malloc().
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++varnel::allocations;
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace varnel {
namespace {

// Codes in use for the tests, as a table of today's places would list them.
std::vector<std::string> FixtureCodes() {
    std::vector<std::string> codes;
    for (char letter = 'A'; letter <= 'Q'; ++letter) codes.push_back(std::string("京") + letter);
    for (char letter = 'A'; letter <= 'N'; ++letter) codes.push_back(std::string("沪") + letter);
    for (const char* code : {"辽A", "辽B", "辽V", "粤A", "粤B", "粤Z", "川A"}) codes.push_back(code);
    return codes;
}

const IssuingCodes& Codes() {
    static const std::vector<std::string> codes = FixtureCodes();
    static const IssuingCodes issuing(std::vector<std::string_view>(codes.begin(), codes.end()));
    return issuing;
}

struct Case {
    const char* name;  // names the case in test output
    const char* entry;
    bool valid;
    PlateKind kind;
    Energy energy;
    std::string reason;  // GBK once compiled; empty for a valid plate
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CheckCaseTest : public testing::TestWithParam<Case> {};

TEST_P(CheckCaseTest, GivesThisVerdictAndReason) {
    const Case& c = GetParam();
    const PlateCheck check = CheckPlate(c.entry, Codes());
    EXPECT_EQ(check.valid, c.valid);
    EXPECT_EQ(check.kind, c.kind);
    EXPECT_EQ(check.energy, c.energy);
    EXPECT_EQ(CheckReason(check), c.reason);
}

constexpr Energy kNone = Energy::None, kPure = Energy::BatteryElectric, kNotPure = Energy::NotBatteryElectric;
const std::string kNotEnergy = "不是能源字母（纯电动D、A、B、C、E，非纯电动F、G、H、J、K）";

INSTANTIATE_TEST_SUITE_P(
    Plates, CheckCaseTest,
    testing::Values(
        // Ordinary plates: the code from the list (O always), 表 3's letter places.
        Case{"ordinary_digits", "京A12345", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_small_letters_dashes_underscores", "京a-123_45", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_dot_after_code", "京A·12345", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_blanks_after_code", "沪B  12345", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_ideographic_space", "辽V　12345", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_letter_last", "京A1234X", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_letters_1_2", "沪AAB123", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_letters_1_3", "沪AA1B23", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_letters_2_3", "沪A1AB23", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_letters_1_5", "沪AA123B", true, PlateKind::Ordinary, kNone, ""},
        Case{"ordinary_letters_4_5", "沪A123AB", true, PlateKind::Ordinary, kNone, ""},
        Case{"office_O_of_a_province", "辽O12345", true, PlateKind::Ordinary, kNone, ""},
        Case{"office_O_of_a_municipality", "沪O12345", true, PlateKind::Ordinary, kNone, ""},
        // New-energy plates and the energy letters after D and F.
        Case{"small_new_energy_D", "京AD12345", true, PlateKind::SmallNewEnergy, kPure, ""},
        Case{"small_new_energy_F_letter_second", "京AFA1234", true, PlateKind::SmallNewEnergy, kNotPure, ""},
        Case{"small_new_energy_A", "京AA12345", true, PlateKind::SmallNewEnergy, kPure, ""},
        Case{"small_new_energy_K", "沪BK12345", true, PlateKind::SmallNewEnergy, kNotPure, ""},
        Case{"large_new_energy_D", "京A12345D", true, PlateKind::LargeNewEnergy, kPure, ""},
        Case{"large_new_energy_G", "粤B12345G", true, PlateKind::LargeNewEnergy, kNotPure, ""},
        // A serial of four and a classification character.
        Case{"police", "京A1234警", true, PlateKind::Police, kNone, ""},
        Case{"police_office_O", "辽O1234警", true, PlateKind::Police, kNone, ""},
        Case{"coach", "沪AA123学", true, PlateKind::Coach, kNone, ""},
        Case{"trailer", "辽B12A3挂", true, PlateKind::Trailer, kNone, ""},
        Case{"test_vehicle", "京A1234试", true, PlateKind::TestVehicle, kNone, ""},
        Case{"oversize_vehicle", "京A1234超", true, PlateKind::OversizeVehicle, kNone, ""},
        Case{"consulate", "沪A1234领", true, PlateKind::Consulate, kNone, ""},
        Case{"hong_kong_on_yue_z", "粤Z1234港", true, PlateKind::HongKongMacau, kNone, ""},
        Case{"macau", "粤Z·A123澳", true, PlateKind::HongKongMacau, kNone, ""},
        Case{"rescue_fire", "京·X2345应急", true, PlateKind::EmergencyRescue, kNone, ""},
        Case{"rescue_ministry_five_digits", "川·12345应急", true, PlateKind::EmergencyRescue, kNone, ""},
        Case{"rescue_blank_after_province", "京 X2345应急", true, PlateKind::EmergencyRescue, kNone, ""},
        Case{"rescue_forest_no_code_in_list", "新S1234应急", true, PlateKind::EmergencyRescue, kNone, ""},
        Case{"embassy", "使224-009", true, PlateKind::Embassy, kNone, ""},
        // The forms since 2017 and 2018, beside the older ones.
        Case{"embassy_since_2017", "224578使", true, PlateKind::EmbassySince2017, kNone, ""},
        Case{"consulate_since_2018", "沪22478领", true, PlateKind::ConsulateSince2018, kNone, ""},
        Case{"consulate_older_form", "粤A1006领", true, PlateKind::Consulate, kNone, ""},
        Case{"embassy_since_2017_letter", "224S78使", false, PlateKind::EmbassySince2017, kNone,
             "第4位“S”：新式使馆、领馆汽车号牌所见的这里都是数字，未见可用字母的规定"},
        Case{"consulate_since_2018_letter", "沪224A8领", false, PlateKind::ConsulateSince2018, kNone,
             "第5位“A”：新式使馆、领馆汽车号牌所见的这里都是数字，未见可用字母的规定"},
        Case{"embassy_since_2017_short", "22457使", false, PlateKind::EmbassySince2017, kNone,
             "共6位：2017年2月起的使馆汽车号牌7位"},
        Case{"embassy_since_2017_code_first", "京A1234使", false, PlateKind::EmbassySince2017, kNone,
             "第1位“京”：这里只能是数字"},
        Case{"consulate_since_2018_not_a_province", "港22478领", false, PlateKind::ConsulateSince2018, kNone,
             "第1位“港”：不是省、自治区、直辖市的简称"},
        Case{"consulate_since_2018_symbol", "沪224#8领", false, PlateKind::ConsulateSince2018, kNone,
             "第5位“#”：这里只能是数字"},
        // Outside the civil system: named, never a typo.
        Case{"armed_police", "WJ京1234X", false, PlateKind::ArmedPolice, kNone, "武警号牌，不是民用号牌"},
        Case{"civil_aviation", "民航12345", false, PlateKind::CivilAviation, kNone, "民航号牌，不是民用号牌"},
        Case{"military", "va12345", false, PlateKind::Military, kNone, "军队号牌，不是民用号牌"},
        Case{"military_shape_of_another_length", "AB123456", false, PlateKind::LargeNewEnergy, kNone,
             "第1位“A”：不是省、自治区、直辖市的简称"},
        // Lengths.
        Case{"nine_characters", "京A1234567", false, PlateKind::None, kNone, "共9位：普通号牌7位，新能源号牌8位"},
        Case{"empty", "", false, PlateKind::None, kNone, "共0位：普通号牌7位，新能源号牌8位"},
        Case{"dot_inside_serial_counts", "京A1·2345", false, PlateKind::LargeNewEnergy, kNone,
             "第4位“·”：这里只能是数字"},
        Case{"suffix_after_five", "京A12345警", false, PlateKind::Police, kNone, "共8位：警用汽车号牌7位"},
        Case{"rescue_short", "京X234应急", false, PlateKind::EmergencyRescue, kNone, "共7位：应急救援专用号牌8位"},
        Case{"embassy_long", "使2240091", false, PlateKind::Embassy, kNone, "共8位：使馆汽车号牌7位"},
        // The code.
        Case{"not_a_province", "港A12345", false, PlateKind::Ordinary, kNone,
             "第1位“港”：不是省、自治区、直辖市的简称"},
        Case{"office_not_a_letter", "京112345", false, PlateKind::Ordinary, kNone, "第2位“1”：发牌机关代号应是字母"},
        Case{"office_full_width", "京Ａ12345", false, PlateKind::Ordinary, kNone, "第2位“Ａ”：全角字符，应是半角字母或数字"},
        Case{"serial_full_width_small", "沪A1ｂ345", false, PlateKind::Ordinary, kNone,
             "第4位“ｂ”：全角字符，应是半角字母或数字"},
        Case{"serial_full_width_digit", "沪A1234５", false, PlateKind::Ordinary, kNone,
             "第7位“５”：全角字符，应是半角字母或数字"},
        // The search reads no blank or "·" after the province character; only the
        // emergency-rescue plate prints one there.
        Case{"dot_after_province", "京·A12345", false, PlateKind::Ordinary, kNone,
             "第2位“·”：省、自治区、直辖市的简称后不能有分隔符"},
        Case{"blanks_after_province_and_code", "京 A 12345", false, PlateKind::Ordinary, kNone,
             "第2位“ ”：省、自治区、直辖市的简称后不能有分隔符"},
        Case{"leading_blank", " 沪A12345", false, PlateKind::SmallNewEnergy, kNone,
             "第1位“ ”：不是省、自治区、直辖市的简称"},
        Case{"unknown_office", "辽Y12345", false, PlateKind::Ordinary, kNone, "辽Y：辽宁没有这个发牌机关代号"},
        Case{"province_without_codes", "新A12345", false, PlateKind::Ordinary, kNone, "新A：新疆没有这个发牌机关代号"},
        Case{"province_named_its_own", "青Y12345", false, PlateKind::Ordinary, kNone, "青Y：青海没有这个发牌机关代号"},
        Case{"unknown_office_of_police", "川B1234警", false, PlateKind::Police, kNone, "川B：四川没有这个发牌机关代号"},
        Case{"yue_z_ordinary", "粤Z12345", false, PlateKind::Ordinary, kNone, "粤Z：粤Z只用于港澳入出境车号牌"},
        Case{"yue_z_coach", "粤Z1234学", false, PlateKind::Coach, kNone, "粤Z：粤Z只用于港澳入出境车号牌"},
        Case{"hong_kong_outside_yue_z", "京A1234港", false, PlateKind::HongKongMacau, kNone,
             "第7位“港”：港澳入出境车号牌只用粤Z"},
        Case{"macau_on_yue_a", "粤A1234澳", false, PlateKind::HongKongMacau, kNone, "第7位“澳”：港澳入出境车号牌只用粤Z"},
        // The serial.
        Case{"letter_I", "京A12I45", false, PlateKind::Ordinary, kNone, "第5位“I”：序号不使用字母I和O"},
        Case{"small_letter_o", "京a12o45", false, PlateKind::Ordinary, kNone, "第5位“O”：序号不使用字母I和O"},
        Case{"three_letters", "京AAB1C2", false, PlateKind::Ordinary, kNone, "第6位“C”：序号最多有两个字母"},
        Case{"letters_2_4", "京A1A2B3", false, PlateKind::Ordinary, kNone, "第6位“B”：第4位和第6位不能同时是字母"},
        Case{"letters_3_5", "京A12A3B", false, PlateKind::Ordinary, kNone, "第7位“B”：第5位和第7位不能同时是字母"},
        Case{"four_serial_letters_1_4", "京AA12B警", false, PlateKind::Police, kNone,
             "第6位“B”：第3位和第6位不能同时是字母"},
        Case{"suffix_inside", "京A12学45", false, PlateKind::Ordinary, kNone, "第5位“学”：“学”只能在最后一位"},
        Case{"embassy_character_inside", "京A使2345", false, PlateKind::Ordinary, kNone,
             "第3位“使”：“使”只能在第1位或最后一位"},
        Case{"symbol", "京A12#45", false, PlateKind::Ordinary, kNone, "第5位“#”：不是数字或字母"},
        Case{"stray_byte", "京A1\x80" "345", false, PlateKind::Ordinary, kNone, "第4位“0x80”：不是数字或字母"},
        // Once "-" is gone, the stray lead byte and "_" make one character, as in the search.
        Case{"lead_byte_joins_underscore", "京A1234\x81-_", false, PlateKind::Ordinary, kNone,
             "第7位“乢”：不是数字或字母"},
        Case{"trailing_blank", "京A12345 ", false, PlateKind::LargeNewEnergy, kNone, "第8位“ ”：不是数字或字母"},
        // New-energy serials.
        Case{"small_new_energy_letter_late", "京AD1234A", false, PlateKind::SmallNewEnergy, kPure,
             "第8位“A”：这里只能是数字"},
        Case{"small_new_energy_I_second", "京ADI2345", false, PlateKind::SmallNewEnergy, kPure,
             "第4位“I”：序号不使用字母I和O"},
        // I and O are told before the energy letter.
        Case{"small_new_energy_I_first", "京AI12345", false, PlateKind::SmallNewEnergy, kNone,
             "第3位“I”：序号不使用字母I和O"},
        Case{"small_not_an_energy_letter", "京AL12345", false, PlateKind::SmallNewEnergy, kNone,
             "第3位“L”：" + kNotEnergy},
        Case{"large_letter_inside", "京A1234BD", false, PlateKind::LargeNewEnergy, kNone, "第7位“B”：这里只能是数字"},
        Case{"large_digit_last", "京A123456", false, PlateKind::LargeNewEnergy, kNone,
             "第8位“6”：" + kNotEnergy},
        // Rescue and embassy serials.
        Case{"rescue_office_letter", "京A1234应急", false, PlateKind::EmergencyRescue, kNone,
             "第2位“A”：应是救援队伍代号X、S或数字"},
        Case{"rescue_letter_in_digits", "京X12A4应急", false, PlateKind::EmergencyRescue, kNone,
             "第5位“A”：这里只能是数字"},
        Case{"embassy_letter", "使22A009", false, PlateKind::Embassy, kNone, "第4位“A”：这里只能是数字"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(IssuingCodesTest, TakesProvinceAndLetterCodesOnly) {
    const IssuingCodes codes({"京A", "辽V"});
    EXPECT_TRUE(codes.HasOffice("京", 'A'));
    EXPECT_TRUE(codes.HasOffice("辽", 'V'));
    EXPECT_FALSE(codes.HasOffice("辽", 'A'));
    EXPECT_TRUE(codes.HasOffice("新", 'O'));
    EXPECT_TRUE(codes.HasProvince("新"));
    EXPECT_FALSE(codes.HasProvince("港"));
    for (const char* code : {"京", "京a", "港A", "京AB", "AA", ""}) {
        EXPECT_THROW(IssuingCodes({code}), std::invalid_argument) << code;
    }
}

// A code's place in the list is that of its first entry; O, though every
// province has it, has a place only where it is listed.
TEST(IssuingCodesTest, TellsWhereACodeStands) {
    const IssuingCodes codes({"京A", "辽V", "京A", "新O"});
    const std::vector<std::pair<const char*, std::optional<std::size_t>>> cases = {
        {"京A", 0}, {"辽V", 1}, {"新O", 3}, {"京O", std::nullopt}, {"辽A", std::nullopt},
        {"港A", std::nullopt}, {"京a", std::nullopt}, {"京", std::nullopt}, {"京AB", std::nullopt}, {"", std::nullopt}};
    for (const auto& [code, position] : cases) EXPECT_EQ(codes.Position(code), position) << code;
}

// The texts the front ends show for a check: the verdict, and a table's two columns.
TEST(CheckTextsTest, SayValidityKindAndReason) {
    const struct {
        std::string_view entry, verdict, kind, validity;
    } cases[] = {
        {"沪AD12345", "有效，小型新能源汽车号牌（纯电动）", "小型新能源汽车号牌（纯电动）", "有效"},
        {"京A12345", "有效，普通汽车号牌", "普通汽车号牌", "有效"},
        {"京A1234I", "无效，第7位“I”：序号不使用字母I和O", "普通汽车号牌", "无效，第7位“I”：序号不使用字母I和O"},
        {"A1", "无效，共2位：普通号牌7位，新能源号牌8位", "", "无效，共2位：普通号牌7位，新能源号牌8位"},
    };
    for (const auto& c : cases) {
        const PlateCheck check = CheckPlate(c.entry, Codes());
        EXPECT_EQ(CheckVerdict(check), c.verdict) << c.entry;
        EXPECT_EQ(KindText(check), c.kind) << c.entry;
        EXPECT_EQ(ValidityText(check), c.validity) << c.entry;
    }
}

// Checks are equal when every field is: a check that differs in one field alone
// is another check, whose texts may differ; equal checks hash alike.
TEST(CheckEqualityTest, TellsChecksApartByEveryField) {
    const PlateCheck base = CheckPlate("京A1234I", Codes());
    ASSERT_FALSE(base.valid);
    EXPECT_EQ(base, CheckPlate("京A1234I", Codes()));
    EXPECT_EQ(PlateCheckHash()(base), PlateCheckHash()(CheckPlate("京A1234I", Codes())));
    const std::vector<void (*)(PlateCheck&)> changes = {
        [](PlateCheck& c) { c.valid = !c.valid; },
        [](PlateCheck& c) { c.kind = PlateKind::Police; },
        [](PlateCheck& c) { c.energy = Energy::BatteryElectric; },
        [](PlateCheck& c) { c.problem = PlateProblem::WrongLength; },
        [](PlateCheck& c) { c.length += 256; },
        [](PlateCheck& c) { c.position += 1; },
        [](PlateCheck& c) { c.other_position += 1; },
        [](PlateCheck& c) { c.character += 1; },
        [](PlateCheck& c) { c.province += 1; },
        [](PlateCheck& c) { c.office = 'Z'; },
        [](PlateCheck& c) { c.colour = PlateColour::White; },
        [](PlateCheck& c) { c.rows = PlateRows::Double; },
    };
    std::set<std::size_t> hashes = {PlateCheckHash()(base)};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        PlateCheck changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base) << "field " << i;
        hashes.insert(PlateCheckHash()(changed));
    }
    // Not a promise of the hash, but a sign that every field goes into it.
    EXPECT_EQ(hashes.size(), changes.size() + 1);
}

// The console program checks every plate it reads: a valid one costs no allocation.
TEST(CheckPlateTest, AllocatesNothingForAValidPlate) {
    const IssuingCodes& codes = Codes();
    // Long enough that a normalised copy would not fit in a string's own buffer.
    for (const char* entry :
         {"京a · 1-2_3-4_5", "粤Z·A123澳", "京·X2345应急", "京AD12345", "使224009", "224578使", "沪22478领"}) {
        const std::size_t before = allocations;
        const PlateCheck check = CheckPlate(entry, codes);
        const std::size_t during = allocations - before;
        EXPECT_TRUE(check.valid) << entry;
        EXPECT_EQ(during, 0u) << entry;
    }
}

// An entry longer than any plate is normalised all the same, its copy held apart.
TEST(CheckPlateTest, ReadsALongEntryAsTheSearchNormalisesIt) {
    const std::string entry = "京a" + std::string(40, '-') + "1_2_3_4_5";
    const PlateCheck check = CheckPlate(entry, Codes());
    EXPECT_TRUE(check.valid);
    EXPECT_TRUE(check == CheckPlate("京A12345", Codes()));
}

// ---------------------------------------------------------------------------
// The model: the plate normalised by the search's own function, read into one
// symbol per character, and matched against the forms written as regular
// expressions. Only its verdicts are compared.

const std::string kProvinceCharacters = "京津冀晋蒙辽吉黑沪苏浙皖闽赣鲁豫鄂湘粤桂琼渝川贵云藏陕甘青宁新";

std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = GbkCharLength(text, i);
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

char Symbol(const std::string& character) {
    if (character.size() == 1) {
        const char c = character[0];
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ? c : '?';
    }
    static const std::vector<std::string> provinces = Characters(kProvinceCharacters);
    if (std::find(provinces.begin(), provinces.end(), character) != provinces.end()) return 'p';
    const std::pair<const char*, char> named[] = {{"警", 'j'}, {"学", 'x'}, {"挂", 'g'}, {"试", 's'},
                                                  {"超", 'c'}, {"领", 'l'}, {"港", 'h'}, {"澳", 'm'},
                                                  {"使", 'e'}, {"应", 'y'}, {"急", 'z'}, {"民", 'u'},
                                                  {"航", 'v'}};
    for (const auto& [text, symbol] : named) {
        if (character == text) return symbol;
    }
    return '?';
}

// 表 3 written out: D a digit, L a letter other than I and O.
std::string SerialPattern(const std::string& rows) {
    std::string pattern;
    for (char c : rows) pattern += c == 'D' ? "[0-9]" : c == 'L' ? "[A-HJ-NP-Z]" : std::string(1, c);
    return pattern;
}

struct Verdict {
    bool valid;
    PlateKind kind;  // None for a civil plate that is not valid
    Energy energy;
};

Verdict Model(const std::string& entry, const std::set<std::string>& codes) {
    std::vector<std::string> characters;
    bool separated_after_first = false;  // only the emergency-rescue plate prints one there
    for (const std::string& c : Characters(NormalizePlate(entry))) {
        if ((characters.size() == 1 || characters.size() == 2) && (c == " " || c == "　" || c == "·")) {
            separated_after_first = separated_after_first || characters.size() == 1;
            continue;
        }
        characters.push_back(c);
    }
    std::string symbols;
    for (const std::string& c : characters) symbols += Symbol(c);

    static const std::regex armed_police("WJ.*"), civil_aviation("uv.*"), military("[A-Z]{2}[0-9]{5}");
    static const std::regex ordinary(
        "p[A-Z]" + SerialPattern("(DDDDD|LDDDD|LLDDD|DLDDD|DDLDD|DDDLD|DDDDL|LDDDL|DDDLL|LDLDD|DLLDD)"));
    static const std::regex suffixed(
        "p[A-Z]" + SerialPattern("(DDDD|LDDD|LLDD|DLDD|DDLD|DDDL|LDLD|DLLD)") + "[jxgsclhm]");
    static const std::regex small_new_energy("p[A-Z][A-HJK][A-HJ-NP-Z0-9][0-9]{4}");
    static const std::regex large_new_energy("p[A-Z][0-9]{5}[A-HJK]");
    static const std::regex rescue("p([XS][0-9]{4}|[0-9]{5})yz");
    static const std::regex embassy("e[0-9]{6}"), embassy_since_2017("[0-9]{6}e"),
        consulate_since_2018("p[0-9]{5}l");

    if (std::regex_match(symbols, armed_police)) return {false, PlateKind::ArmedPolice, Energy::None};
    if (std::regex_match(symbols, civil_aviation)) return {false, PlateKind::CivilAviation, Energy::None};
    if (std::regex_match(symbols, military)) return {false, PlateKind::Military, Energy::None};
    if (std::regex_match(symbols, rescue)) return {true, PlateKind::EmergencyRescue, Energy::None};
    if (separated_after_first) return {false, PlateKind::None, Energy::None};
    if (std::regex_match(symbols, embassy)) return {true, PlateKind::Embassy, Energy::None};
    if (std::regex_match(symbols, embassy_since_2017)) return {true, PlateKind::EmbassySince2017, Energy::None};
    if (std::regex_match(symbols, consulate_since_2018)) return {true, PlateKind::ConsulateSince2018, Energy::None};

    // 粤Z serves the Hong Kong and Macau plates alone, listed or not.
    const auto in_use = [&] {
        if (characters[0] == "粤" && characters[1] == "Z") return false;
        return characters[1] == "O" || codes.count(characters[0] + characters[1]) > 0;
    };
    const auto energy = [](char letter) {
        return std::string("DABCE").find(letter) != std::string::npos ? Energy::BatteryElectric
                                                                        : Energy::NotBatteryElectric;
    };
    if (std::regex_match(symbols, ordinary) && in_use()) return {true, PlateKind::Ordinary, Energy::None};
    if (std::regex_match(symbols, small_new_energy) && in_use()) {
        return {true, PlateKind::SmallNewEnergy, energy(symbols[2])};
    }
    if (std::regex_match(symbols, large_new_energy) && in_use()) {
        return {true, PlateKind::LargeNewEnergy, energy(symbols[7])};
    }
    if (std::regex_match(symbols, suffixed)) {
        const char suffix = symbols.back();
        if (suffix == 'h' || suffix == 'm') {
            const bool yue_z = characters[0] == "粤" && characters[1] == "Z";
            return {yue_z, yue_z ? PlateKind::HongKongMacau : PlateKind::None, Energy::None};
        }
        if (!in_use()) return {false, PlateKind::None, Energy::None};
        const PlateKind kinds[] = {PlateKind::Police,      PlateKind::Coach,           PlateKind::Trailer,
                                   PlateKind::TestVehicle, PlateKind::OversizeVehicle, PlateKind::Consulate};
        return {true, kinds[std::string("jxgscl").find(suffix)], Energy::None};
    }
    return {false, PlateKind::None, Energy::None};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::string& b) {
    a.push_back(b);
    return a;
}

// Plates of every form, built from the rules' own pieces, then mutated.
class PlateMaker {
public:
    explicit PlateMaker(std::uint32_t seed) : random_(seed) {}

    std::vector<std::string> Make() {
        std::vector<std::string> plate;
        const std::vector<std::string> codes = {"京A", "京Q", "沪N", "辽V", "辽O", "粤B", "京R", "辽Y", "新A", "粤Z"};
        const std::vector<std::string> code = Characters(Pick(codes));
        switch (random_() % 11) {
            case 0: plate = code + Serial(Pick(kFive)); break;
            case 1: plate = code + Serial(Pick(kFour)) + Pick({"警", "学", "挂", "试", "超", "领", "港", "澳"}); break;
            case 2: plate = code + Serial("E") + Serial(Pick({"D", "L"})) + Serial("DDDD"); break;
            case 3: plate = code + Serial("DDDDDE"); break;
            case 4: plate = Characters(Pick({"粤Z", "粤A"})) + Serial(Pick(kFour)) + Pick({"港", "澳"}); break;
            case 5:
                plate = Characters(Pick({"京", "新", "港"}) + Pick({"X", "S", "1", "A"})) + Serial("DDDD") +
                        Characters("应急");
                break;
            case 6: plate = Characters("使") + Serial("DDDDDD"); break;
            case 7: plate = Serial(Pick({"LL", "WJ"})) + Serial("DDDDD"); break;
            case 8: plate = Serial("DDDDDD") + "使"; break;
            case 9: plate = Characters(Pick({"沪", "辽", "港"})) + Serial("DDDDD") + "领"; break;
            default:
                for (std::size_t n = random_() % 10; n > 0; --n) plate.push_back(Pick(kPool));
                break;
        }
        for (std::size_t n = random_() % 3; n > 0; --n) Mutate(plate);
        return plate;
    }

private:
    const std::vector<std::string> kFive = {"DDDDD", "LDDDD", "LLDDD", "DLDDD", "DDLDD", "DDDLD",
                                            "DDDDL", "LDDDL", "DDDLL", "LDLDD", "DLLDD", "DLDLD"};
    const std::vector<std::string> kFour = {"DDDD", "LDDD", "LLDD", "DLDD", "DDLD", "DDDL", "LDLD", "DLLD", "LDDL"};
    const std::vector<std::string> kPool = {
        "0", "1", "5", "9", "A", "D", "F", "I", "K", "O", "Q", "X", "Z", "a", "o", "京", "辽", "粤", "新", "港",
        "警", "学", "挂", "领", "澳", "使", "应", "急", "民", "航", "W", "J", "·", " ", "　", "-", "_", "-_", "#", "Ａ",
        "\x81", "\x80", "\xFE"};

    std::string Pick(const std::vector<std::string>& choices) { return choices[random_() % choices.size()]; }

    // D a digit, L a letter other than I and O, E an energy letter.
    std::vector<std::string> Serial(const std::string& pattern) {
        std::vector<std::string> serial;
        for (char c : pattern) {
            const std::string digits = "0123456789", letters = "ABCDEFGHJKLMNPQRSTUVWXYZ", energy = "DABCEFGHJK";
            const std::string& from = c == 'D' ? digits : c == 'L' ? letters : c == 'E' ? energy : std::string(1, c);
            serial.push_back(std::string(1, from[random_() % from.size()]));
        }
        return serial;
    }

    void Mutate(std::vector<std::string>& plate) {
        const std::size_t at = plate.empty() ? 0 : random_() % plate.size();
        switch (random_() % 4) {
            case 0: if (!plate.empty()) plate[at] = Pick(kPool); break;
            case 1: plate.insert(plate.begin() + at, Pick(kPool)); break;
            case 2: if (!plate.empty()) plate.erase(plate.begin() + at); break;
            default: if (at + 1 < plate.size()) std::swap(plate[at], plate[at + 1]); break;
        }
    }

    std::mt19937 random_;
};

// Two checks share a reason key exactly when they share a reason, which the
// key tells by itself, the longest length included; equal keys hash alike.
TEST(ReasonKeyTest, TellsReasonsApartAndMakesThem) {
    std::vector<PlateCheck> checks;
    for (const char* entry : {"京A1234I", "京AI1234", "辽A12345", "粤Z12345", "京A12C4D", "WJ12345", "京A1234",
                              "京A12345678", "京A·12345", "使A12345", "Ａ"}) {
        checks.push_back(CheckPlate(entry, Codes()));
    }
    PlateCheck long_entry;
    long_entry.problem = PlateProblem::WrongLength;
    long_entry.length = std::numeric_limits<std::size_t>::max();
    checks.push_back(long_entry);
    // The colour's reasons: one for each colour, rows and kind.
    const PlateCheck ordinary = CheckPlate("京A12345", Codes());
    for (const auto& [colour, rows] : {std::pair(PlateColour::White, PlateRows::None),
                                       std::pair(PlateColour::White, PlateRows::Double),
                                       std::pair(PlateColour::Black, PlateRows::None)}) {
        for (const PlateCheck& text : {ordinary, CheckPlate("京AD12345", Codes())}) {
            PlateCheck check = text;
            check.valid = false;
            check.problem = PlateProblem::ColourContradicts;
            check.colour = colour;
            check.rows = rows;
            checks.push_back(check);
        }
    }
    for (const PlateCheck& check : checks) {
        EXPECT_EQ(CheckReason(ReasonKey(check)), CheckReason(check));
        for (const PlateCheck& other : checks) {
            const bool same_key = ReasonKey(check) == ReasonKey(other);
            EXPECT_EQ(same_key, CheckReason(check) == CheckReason(other))
                << CheckReason(check) << " / " << CheckReason(other);
            if (same_key) {
                EXPECT_EQ(PlateCheckHash()(ReasonKey(check)), PlateCheckHash()(ReasonKey(other)));
            }
        }
    }
}

// The check's answer as a writer that has met no check before writes it.
std::string CheckAnswer(const PlateCheck& check) {
    static const Engine engine;
    std::string json;
    AnswerJson(engine).AppendCheck(json, check);
    return json;
}

TEST(CheckPlateTest, AgreesWithAModelOfTheRules) {
    const std::vector<std::string> fixture = FixtureCodes();
    const std::set<std::string> codes(fixture.begin(), fixture.end());
    PlateMaker maker(20240917);
    std::unordered_map<PlateCheck, std::string, PlateCheckHash> reasons;  // by reason key
    std::unordered_map<PlateCheck, std::string, PlateCheckHash> answers;  // by answer key
    int valid = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string entry;
        for (const std::string& c : maker.Make()) entry += c;
        const Verdict expected = Model(entry, codes);
        const PlateCheck check = CheckPlate(entry, Codes());
        ASSERT_EQ(check.valid, expected.valid) << entry << " " << CheckReason(check);
        // The entry is read as the search normalises it, whether or not it needs normalising.
        ASSERT_TRUE(check == CheckPlate(NormalizePlate(entry), Codes())) << entry;
        if (expected.valid || expected.kind != PlateKind::None) {
            ASSERT_EQ(check.kind, expected.kind) << entry;
        }
        if (expected.valid) {
            ASSERT_EQ(check.energy, expected.energy) << entry;
        }
        // Every plate that is not valid gets a reason, inside the plate.
        ASSERT_EQ(CheckReason(check).empty(), check.valid) << entry;
        // Checks with one reason key have one reason, which the key itself tells.
        const auto [known, added] = reasons.try_emplace(ReasonKey(check), CheckReason(check));
        ASSERT_EQ(known->second, CheckReason(check)) << entry;
        ASSERT_EQ(CheckReason(ReasonKey(check)), CheckReason(check)) << entry;
        // And checks with one answer key have one answer.
        const auto [answer, new_key] = answers.try_emplace(AnswerKey(check), CheckAnswer(check));
        ASSERT_EQ(answer->second, CheckAnswer(check)) << entry;
        ASSERT_LE(check.position, check.length) << entry;
        valid += check.valid;
    }
    // The makers reach both verdicts in earnest.
    EXPECT_GT(valid, 5000);
    EXPECT_GT(30000 - valid, 5000);
    // The keys leave out what the reasons do not tell: far fewer keys than plates.
    EXPECT_LT(reasons.size(), 3000u);
    EXPECT_LT(answers.size(), 6000u);
}

}  // namespace
}  // namespace varnel
