// SPDX-License-Identifier: Apache-2.0
// Camera readings and the plates they may have been: characters that
// recognition confuses, replaced one or two at a time, ranked.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lookup/look_alikes.h"

namespace varnel {
namespace {

struct Reading {
    const char* name;
    std::string plate;
    std::vector<std::string> expected;  // in rank order
    std::vector<std::size_t> changed;
};

void PrintTo(const Reading& reading, std::ostream* out) { *out << reading.name; }

class LookAlikesTest : public testing::TestWithParam<Reading> {};

TEST_P(LookAlikesTest, RanksTheValidVariants) {
    const Reading& reading = GetParam();
    std::vector<std::string> plates;
    std::vector<std::size_t> changed;
    for (const LookAlike& look_alike : LookAlikes(TodayTable::BuiltIn(), reading.plate)) {
        plates.push_back(look_alike.plate);
        changed.push_back(look_alike.changed);
    }
    EXPECT_EQ(plates, reading.expected);
    EXPECT_EQ(changed, reading.changed);
}

// Today's places list 皖D and 皖Q, 京Q but not 京D, and no code with O.
INSTANTIATE_TEST_SUITE_P(
    Readings, LookAlikesTest,
    testing::Values(
        // I can only be 1 here; 2 as Z too is a second change.
        Reading{"i_for_1", "沪A1234I", {"沪A12341", "沪A1Z341"}, {1, 2}},
        // The small new-energy plate's last character is a digit.
        Reading{"s_for_5", "粤BD1234S", {"粤BD12345"}, {1}},
        // 0 read for the energy letter D: the plate then is a small new-energy one.
        Reading{"0_for_d", "粤B0F1234", {"粤BDF1234"}, {1}},
        // A province character read as its look-alike; the other variants change it too.
        Reading{"lu_for_hu", "泸A12345", {"沪A12345", "沪A1Z345", "沪A1234S"}, {1, 2, 2}},
        Reading{"jing_for_jing", "景A12345", {"京A12345", "京A1Z345", "京A1234S"}, {1, 2, 2}},
        Reading{"wan", "晥A12345", {"皖A12345", "皖A1Z345", "皖A1234S"}, {1, 2, 2}},
        // Of eight valid variants the best three, the single changes: 皖O, the
        // province's own office, is a code too, its row between 皖D's and 皖Q's.
        Reading{"o_office", "皖O12345", {"皖D12345", "皖O1Z345", "皖O1234S"}, {1, 1, 1}},
        // Among two changes the row of the code comes before the place of the
        // change: 皖D1Z341 (changes at 4 and 7) before 皖O12341 (at 2 and 7).
        Reading{"row_before_place", "皖D1234I", {"皖D12341", "皖D1Z341", "皖O12341"}, {1, 2, 2}},
        // 京D is no code today: O may not become D on a 京 plate.
        Reading{"code_not_in_use", "京O12345", {"京Q12345", "京Q1Z345", "京Q1234S"}, {1, 2, 2}},
        // No variant of a wrong length is a plate.
        Reading{"too_short", "沪A0O01", {}, {}},
        // The embassy plates and the consulate plate since 2018 have no code among
        // today's places, and their variants are plates all the same.
        Reading{"embassy", "使2240O9", {"使224009"}, {1}},
        Reading{"embassy_since_2017", "224S78使", {"224578使"}, {1}},
        Reading{"consulate_since_2018", "泸22478领", {"沪22478领"}, {1}},
        // Three changes are too many.
        Reading{"three_changes", "沪AI2OI5", {}, {}}),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

TEST(LookAlikesTest, TheMostAskedFor) {
    EXPECT_EQ(LookAlikes(TodayTable::BuiltIn(), "皖O12345", 1).size(), 1u);
    EXPECT_EQ(LookAlikes(TodayTable::BuiltIn(), "皖O12345", 10).size(), 8u);
}

}  // namespace
}  // namespace varnel
