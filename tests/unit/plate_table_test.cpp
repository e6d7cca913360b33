// SPDX-License-Identifier: Apache-2.0
// The built-in plate table against the facts it must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "lookup/plate_table.h"

namespace varnel {
namespace {

const std::vector<std::string_view>& Rows() { return PlateListing(); }

std::string_view Key(std::string_view row) { return row.substr(0, row.find(',')); }
std::string_view Region(std::string_view row) { return row.substr(row.find(',') + 1); }

TEST(PlateListingTest, HasItsRowsInOrder) {
    ASSERT_EQ(Rows().size(), 402u);
    EXPECT_EQ(Rows().front(), "藏A,西藏自治区拉萨");
    EXPECT_EQ(Rows().back(), "浙L,浙江省舟山");

    const auto hu_a = std::find(Rows().begin(), Rows().end(), "沪A,上海市区");
    ASSERT_NE(hu_a, Rows().end());
    const char* const following[] = {"沪AM", "沪AN", "沪AU", "沪AV", "沪AW", "沪AX", "沪AY", "沪AZ", "沪B"};
    for (std::size_t i = 0; i < std::size(following); ++i) EXPECT_EQ(Key(hu_a[i + 1]), following[i]);
}

TEST(PlateListingTest, RowsAreKeyCommaRegion) {
    std::set<std::string_view> keys;
    int one_letter = 0, two_letters = 0;
    for (std::string_view row : Rows()) {
        SCOPED_TRACE(std::string(row));
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), 1);
        EXPECT_GE(row.size(), 10u);
        EXPECT_LE(row.size(), 34u);
        const std::string_view key = Key(row);
        ASSERT_TRUE(key.size() == 3 || key.size() == 4);
        (key.size() == 3 ? one_letter : two_letters)++;
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key";
        for (char letter : key.substr(2)) {
            EXPECT_TRUE(letter >= 'A' && letter <= 'Z' && letter != 'I' && letter != 'O');
        }
        if (key.size() == 4) {
            EXPECT_EQ(key.substr(0, 2), "沪");
        }
        const std::string_view region = Region(row);
        EXPECT_GE(region.size(), 6u);
        EXPECT_LE(region.size(), 29u);
        // Only the key letters, the comma and the one "/" of 沪AX are single bytes;
        // every other character lies in GB2312 (both bytes 0xA1 or above).
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto byte = static_cast<unsigned char>(row[i]);
            if (i < 2) {
                EXPECT_GE(byte, 0xA1);
            } else if (i >= key.size() + 1 && !(byte == '/' && key == "沪AX")) {
                EXPECT_GE(byte, 0xA1) << "byte " << i;
            }
        }
    }
    EXPECT_EQ(one_letter, 378);
    EXPECT_EQ(two_letters, 24);
}

TEST(PlateListingTest, GroupsStandInCollationOrderAndRowsInByteOrder) {
    const std::string groups = "藏川鄂甘赣贵桂黑沪吉冀津晋京辽鲁蒙闽宁青琼陕苏皖湘新渝豫粤云浙";
    std::string seen;
    for (std::size_t i = 0; i < Rows().size(); ++i) {
        const std::string_view province = Rows()[i].substr(0, 2);
        if (seen.size() < 2 || seen.substr(seen.size() - 2) != province) {
            seen.append(province);
        } else {
            EXPECT_LT(Rows()[i - 1], Rows()[i]) << "row " << i;
        }
    }
    EXPECT_EQ(seen, groups);
}

TEST(PlateListingTest, KeepsItsPeculiarRows) {
    auto row_of = [](std::string_view key) -> std::string_view {
        for (std::string_view row : Rows()) {
            if (Key(row) == key) return row;
        }
        return {};
    };
    EXPECT_EQ(row_of("贵G"), "贵G,贵州省安顺，");
    EXPECT_EQ(row_of("沪AX"), "沪AX,上海市私营/个体营运车专用牌照");
    EXPECT_EQ(row_of("津A"), "津A,天津市");
    EXPECT_EQ(row_of("渝A"), "渝A,重庆市区（江南）");
    EXPECT_EQ(row_of("京D"), "");
    EXPECT_EQ(row_of("沪EM"), "");
    EXPECT_EQ(row_of("桂A").substr(4), row_of("桂F").substr(4));
}

TEST(PlateTableTest, HoldsTheRowsItWasGiven) {
    const PlateTable table({"沪A,上海市区", "京A,北京市区", "沪AM,上海市营运客车专用牌照", "沪"});
    ASSERT_EQ(table.Count(), 4u);
    EXPECT_EQ(table.Row(1), "京A,北京市区");
    EXPECT_THROW(table.Row(4), std::out_of_range);
    // A head's rows in table order, though another head's row stands between them.
    const RowRange shanghai = table.RowsStartingWith("沪A");
    EXPECT_EQ(std::vector<std::size_t>(shanghai.begin(), shanghai.end()), (std::vector<std::size_t>{0, 2}));
    const RowRange beijing = table.RowsStartingWith("京A");
    EXPECT_EQ(std::vector<std::size_t>(beijing.begin(), beijing.end()), (std::vector<std::size_t>{1}));
    EXPECT_TRUE(table.RowsStartingWith("沪B").empty());
    EXPECT_TRUE(table.RowsStartingWith("沪").empty());  // no head is shorter than three bytes
}

// Heads found as they were given, through the index's growth, with heads that
// share slots: every head of a province and letter, and a few made to collide.
TEST(HeadIndexTest, FindsEveryHeadItWasGivenAndNoOther) {
    HeadIndex<std::size_t> index;
    std::vector<std::uint32_t> heads;
    for (std::uint32_t lead = 0xB0; lead < 0xF8; ++lead) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            heads.push_back(PackedHead(std::string{static_cast<char>(lead), '\xA1', letter}));
        }
    }
    heads.insert(heads.end(), {0u, 1u, 0xFFFFFFu, 0x800000u});  // the smallest and largest heads
    for (std::size_t i = 0; i < heads.size(); ++i) index[heads[i]] = i;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const std::size_t* found = index.Find(heads[i]);
        ASSERT_NE(found, nullptr) << heads[i];
        EXPECT_EQ(*found, i);
    }
    for (std::uint32_t absent : {2u, 0xFFFFFEu, PackedHead("\xB0\xA1" "a")}) EXPECT_EQ(index.Find(absent), nullptr);
    index[heads[0]] += 1000;  // an existing head is not added again
    EXPECT_EQ(*index.Find(heads[0]), 1000u);
    EXPECT_EQ(HeadIndex<int>().Find(0), nullptr);  // an empty index finds nothing
}

}  // namespace
}  // namespace varnel
