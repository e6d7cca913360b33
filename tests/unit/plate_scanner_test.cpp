// SPDX-License-Identifier: Apache-2.0
// Plates in free text: a table of texts, each with the plates found in it, in
// order, where they stand and as written. Narrow literals are compiled to GBK;
// u8 ones stay UTF-8.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lookup/plate_scanner.h"

namespace varnel {
namespace {

struct Found {
    std::size_t column;
    std::string text;   // as written, UTF-8
    std::string plate;  // GBK
    bool operator==(const Found& other) const {
        return column == other.column && text == other.text && plate == other.plate;
    }
};

void PrintTo(const Found& found, std::ostream* out) { *out << found.column << " " << found.text; }

struct Text {
    const char* name;
    std::string line;  // UTF-8
    std::vector<Found> expected;
};

void PrintTo(const Text& text, std::ostream* out) { *out << text.name; }

class PlateScannerTest : public testing::TestWithParam<Text> {};

TEST_P(PlateScannerTest, FindsEveryPlateInOrder) {
    static const Engine engine;
    const PlateScanner scanner(engine);
    std::vector<PlateInText> plates(1);  // left over from an earlier line
    scanner.Scan(GetParam().line, plates);
    std::vector<Found> found;
    for (const PlateInText& plate : plates) found.push_back({plate.column, std::string(plate.text), plate.plate});
    EXPECT_EQ(found, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlateScannerTest,
    testing::Values(
        Text{"two_of_one_province", u8"沪A12345和沪B6789D停在门口，沪A12345又来了",
             {{1, u8"沪A12345", "沪A12345"}, {9, u8"沪B6789D", "沪B6789D"}, {21, u8"沪A12345", "沪A12345"}}},
        // Chinese punctuation around; letters in the wrong places still make a plate's shape.
        Text{"spreadsheet_cell", u8"车主张三 沪A·12345（白色轿车），另一辆京N 8F8K8。",
             {{6, u8"沪A·12345", "沪A12345"}, {24, u8"京N 8F8K8", "京N8F8K8"}}},
        Text{"order_number", u8"订单号京A2023120800012已发货", {}},
        Text{"too_long_by_one", u8"沪A1234567", {}},
        Text{"full_width", u8"粤Ｂ·Ｄ１２３４５到了", {{1, u8"粤Ｂ·Ｄ１２３４５", "粤BD12345"}}},
        Text{"separators",
             u8"沪•A12345、沪 A 12345、京A-12345、苏E　12345、京·X2345应急、沪-·A 12345",
             {{1, u8"沪•A12345", "沪A12345"},
              {10, u8"沪 A 12345", "沪A12345"},
              {20, u8"京A-12345", "京A12345"},
              {29, u8"苏E　12345", "苏E12345"},
              {38, u8"京·X2345应急", "京X2345应急"},
              {48, u8"沪-·A 12345", "沪A12345"}}},
        // Separators stand only after the first and second characters; a blank
        // after the run belongs to the text.
        Text{"separator_elsewhere", u8"京A123 45 和 沪A12345 678",
             {{12, u8"沪A12345", "沪A12345"}}},
        Text{"emoji_around", u8"🚗沪A12345🚙京b12345", {{2, u8"沪A12345", "沪A12345"}, {10, u8"京b12345", "京B12345"}}},
        // E6 B2 2A carries the bits of 沪 (E6 B2 AA) but is no character.
        Text{"invalid_bytes", "\xff\xe6\xb2\xaa" "A12345 \xe6\xb2\x2a" "A12345\xe6\xb2", {{2, u8"沪A12345", "沪A12345"}}},
        // F0 86 B2 AA would be 沪 in four bytes, an overlong form; ED A0 80 a
        // surrogate. Each byte stands alone, and none makes a character.
        Text{"overlong_and_surrogate", "\xf0\x86\xb2\xaa" "A12345 \xed\xa0\x80" u8"沪A12345",
             {{15, u8"沪A12345", "沪A12345"}}},
        Text{"full_width_small_letter", u8"见沪ａ１２３４５", {{2, u8"沪ａ１２３４５", "沪A12345"}}},
        // The embassy plate's own "-" after the country's three digits, and no separator elsewhere.
        Text{"embassy_as_printed", u8"使馆车使224-009停在门口，使22-4009，使224-00-9",
             {{4, u8"使224-009", "使224009"}}},
        // The embassy plate since 2017: six digits where a run begins, and 使 right after them.
        Text{"embassy_since_2017", u8"使馆车224578使停在门口，1224578使，A224578使，224 578使",
             {{4, u8"224578使", "224578使"}}},
        Text{"embassy_since_2017_full_width", u8"见２２４５７８使", {{2, u8"２２４５７８使", "224578使"}}},
        Text{"consulate_both_forms", u8"领馆车沪22478领，旧式粤A1006领", {{4, u8"沪22478领", "沪22478领"},
                                                                      {14, u8"粤A1006领", "粤A1006领"}}},
        // A camera's readings: invalid in what they hold, found so that the check can say why.
        Text{"camera_readings", u8"沪A1234I 辽Y12345 粤Z12345 沪AB12C3 粤BX12345",
             {{1, u8"沪A1234I", "沪A1234I"},
              {9, u8"辽Y12345", "辽Y12345"},
              {17, u8"粤Z12345", "粤Z12345"},
              {25, u8"沪AB12C3", "沪AB12C3"},
              {33, u8"粤BX12345", "粤BX12345"}}},
        // With a suffix where that makes a plate, else without it.
        Text{"suffixes", u8"京A1234警车 沪A12345学校 粤Z1234港 使224009",
             {{1, u8"京A1234警", "京A1234警"},
              {10, u8"沪A12345", "沪A12345"},
              {20, u8"粤Z1234港", "粤Z1234港"},
              {28, u8"使224009", "使224009"}}},
        // A plate-shaped candidate keeps its suffix, though it is invalid.
        Text{"invalid_with_suffix", u8"抄到京A123I警车", {{3, u8"京A123I警", "京A123I警"}}},
        // A failed candidate gives way to the next character.
        Text{"province_before_plate", u8"京沪A12345", {{2, u8"沪A12345", "沪A12345"}}},
        Text{"no_plates", u8"中A12345 A12345 沪A 沪A12 沪", {}}),
    [](const testing::TestParamInfo<Text>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
