// SPDX-License-Identifier: Apache-2.0
// Today's places beside the old table: every old code has a row, every change
// names the old table's text and rests on a source or says it does not, and
// the line the front ends show for a plate.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "lookup/plate_check.h"
#include "lookup/plate_table.h"
#include "lookup/today_places.h"

namespace varnel {
namespace {

const TodayTable& Today() {
    static const TodayTable today = TodayTable::BuiltIn();
    return today;
}

std::string_view Key(std::string_view row) { return row.substr(0, row.find(',')); }
std::string_view Region(std::string_view row) { return row.substr(row.find(',') + 1); }

bool IsAdded(const TodayPlace& place) {
    for (std::size_t i = 0; i < place.change_count; ++i) {
        if (place.changes[i].kind == "added") return true;
    }
    return false;
}

TEST(TodayPlacesTest, EveryCodeOfTheOldTableHasOneRowWhoseChangesNameItsText) {
    std::set<std::string_view> codes, old_codes;
    for (const TodayPlace& place : Today().Rows()) {
        EXPECT_TRUE(codes.insert(place.code).second) << "a second row for " << place.code;
    }
    for (std::string_view row : PlateListing()) {
        if (Key(row).size() != 3) continue;  // 沪's two-letter keys are series of a one-letter code
        old_codes.insert(Key(row));
        const TodayPlace* place = Today().Find(Key(row));
        ASSERT_NE(place, nullptr) << "no row for " << Key(row);
        EXPECT_FALSE(IsAdded(*place)) << place->code << " is in the old table";
        for (std::size_t i = 0; i < place->change_count; ++i) {
            const TodayChange& change = place->changes[i];
            EXPECT_EQ(change.old, Region(row)) << place->code << " names another old text";
        }
    }
    for (const TodayPlace& place : Today().Rows()) {
        if (old_codes.count(place.code) == 0) {
            EXPECT_TRUE(IsAdded(place)) << place.code << " is new but not added";
        }
    }
}

TEST(TodayPlacesTest, EveryRowThatDiffersRestsOnASourceOrSaysItDoesNot) {
    for (const TodayPlace& place : Today().Rows()) {
        SCOPED_TRACE(std::string(place.code));
        EXPECT_EQ(place.division.size(), 6u);
        const bool unsourced = place.sourcing.substr(0, 9) == "unsourced" || place.sourcing.substr(0, 10) == "disputed: ";
        EXPECT_TRUE(place.sourcing == "sourced" || unsourced) << place.sourcing;
        if (place.change_count == 0) {
            EXPECT_TRUE(place.note.empty()) << "a note with nothing changed";
            continue;
        }
        EXPECT_FALSE(place.note.empty()) << "a change without a note for people";
        EXPECT_TRUE(place.source_count > 0 || unsourced) << "a change that is neither sourced nor marked";
        for (std::size_t i = 0; i < place.source_count; ++i) {
            EXPECT_FALSE(place.sources[i].title.empty());
            EXPECT_EQ(place.sources[i].address.substr(0, 4), "http");
        }
    }
    EXPECT_EQ(Today().CurrentTo().size(), 10u);
}

TEST(TodayPlacesTest, TheLineForAPlate) {
    const struct {
        std::string_view plate, line;
    } cases[] = {
        {"鄂F12345", "今日归属地：湖北省襄阳市（2010年由襄樊市更名）"},  // renamed
        {"京N12345", "今日归属地：北京市（京N，旧表未收）"},            // added
        {"沪A0001", "今日归属地：上海市"},                              // unchanged
        {"贵G1", "今日归属地：贵州省安顺市（旧表多一个逗号）"},          // typo
        {"川Z12345", "今日归属地：四川省眉山市"},                        // the last letter
        {"晋G12345", "今日归属地：山西省（原雁北地区，今分属大同市、朔州市）"},  // split
        {"粤Y12345", "今日归属地：广东省佛山市（南海2002年改为佛山市南海区）（2018年2月起停发，已发号牌仍有效）"},  // suspended
        {"辽Y12345", "今日归属地：不详（今日在用的号牌代号中没有辽Y）"},
        // A province's own office, and a municipality's O, in use but named by no source.
        {"粤O00001", "今日归属地：广东省（省、自治区公安厅交通管理局、处车辆管理所的代号，旧表未收）"},
        {"沪O12345", "今日归属地：不详（来源未载明沪O今日的归属地）"},
        {"A12", "今日归属地：不详（号码不以号牌代号开头）"},
        {"224578使", "今日归属地：不详（号码不以号牌代号开头）"},
        {"沪1A", "今日归属地：不详（号码不以号牌代号开头）"},
    };
    for (const auto& c : cases) EXPECT_EQ(TodayLine(Today(), c.plate), c.line) << c.plate;
    EXPECT_EQ(PlateCode("鄂F12345"), "鄂F");
    EXPECT_EQ(PlateCode("鄂"), "");
}

// Today's answer and the check agree on every code: the check refuses as
// having no such office exactly the codes that today's answer calls not in use.
TEST(TodayPlacesTest, AgreesWithTheCheckOnEveryCode) {
    const std::vector<std::string_view>& firsts = PlateFirstCharacters();
    for (std::size_t p = 0; p + 1 < firsts.size(); ++p) {  // the provinces; 使 is last
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const std::string plate = std::string(firsts[p]).append(1, letter).append("12345");
            const PlateCheck check = CheckPlate(plate, Today().Codes());
            const bool not_in_use = TodayText(Today(), plate).find("今日在用的号牌代号中没有") != std::string::npos;
            EXPECT_EQ(not_in_use, check.problem == PlateProblem::UnknownOffice) << plate;
        }
    }
}

// Every province and autonomous region has its own office's O, placed in the
// province as a whole; the municipalities have none.
TEST(TodayPlacesTest, EachProvincesOwnOffice) {
    std::size_t rows = 0;
    for (const TodayPlace& place : Today().Rows()) {
        if (place.code[2] != 'O') continue;
        ++rows;
        EXPECT_EQ(place.division.substr(2), "0000") << place.code;
        EXPECT_EQ(place.place, TodayProvince(place)) << place.code;
        EXPECT_EQ(TodayStatus(place), "在用") << place.code;
    }
    EXPECT_EQ(rows, 27u);
    for (std::string_view code : {"京O", "津O", "沪O", "渝O"}) EXPECT_EQ(Today().Find(code), nullptr) << code;
}

// Whether a code is issued follows its last change that says so; a split
// names its successors with their division codes.
TEST(TodayPlacesTest, StatusSuspensionAndSuccessors) {
    const struct {
        std::string_view code, status, suspension;
    } cases[] = {
        {"沪A", "在用", ""},                                  // unchanged
        {"粤Y", "停发", "2018年2月起停发，已发号牌仍有效"},  // merged, then suspended
        {"冀K", "撤销", ""},                                  // retired
        {"川G", "在用", ""},                                  // retired, then reassigned
        {"晋G", "撤销", ""},                                  // split, then retired
    };
    for (const auto& c : cases) {
        const TodayPlace* place = Today().Find(c.code);
        ASSERT_NE(place, nullptr) << c.code;
        EXPECT_EQ(TodayStatus(*place), c.status) << c.code;
        EXPECT_EQ(TodaySuspension(*place), c.suspension) << c.code;
    }
    const TodayChange& split = Today().Find("皖Q")->changes[0];
    ASSERT_EQ(split.kind, "split");
    ASSERT_EQ(split.successor_count, 3u);
    EXPECT_EQ(split.successors[2].place, "安徽省马鞍山市");
    EXPECT_EQ(split.successors[2].division, "340500");
    for (const TodayPlace& place : Today().Rows()) {
        for (std::size_t i = 0; i < place.change_count; ++i) {
            EXPECT_EQ(place.changes[i].kind == "split", place.changes[i].successor_count > 0) << place.code;
        }
    }
}

// Every place begins with its province, the same one for every code of a
// province character, and the rest is the place below it.
TEST(TodayPlacesTest, ProvinceAndPrefecture) {
    std::map<std::string_view, std::string_view> province_of;  // by the division's first two digits
    for (const TodayPlace& place : Today().Rows()) {
        SCOPED_TRACE(std::string(place.code));
        const std::string_view province = TodayProvince(place);
        EXPECT_EQ(place.place.substr(0, province.size()), province);
        EXPECT_EQ(TodayPrefecture(place).empty(), place.division.substr(2) == "0000");
        const auto [it, first] = province_of.emplace(place.division.substr(0, 2), province);
        EXPECT_EQ(it->second, province);
        if (!TodayPrefecture(place).empty()) {
            EXPECT_EQ(std::string(province).append(TodayPrefecture(place)), place.place);
        }
    }
    EXPECT_EQ(province_of.size(), 31u);
    const struct {
        std::string_view code, province, prefecture;
    } cases[] = {
        {"鄂F", "湖北省", "襄阳市"},
        {"桂A", "广西壮族自治区", "南宁市"},
        {"新D", "新疆维吾尔自治区", "伊犁哈萨克自治州"},
        {"沪C", "上海市", ""},
        {"晋G", "山西省", ""},
        {"皖Q", "安徽省", ""},
    };
    for (const auto& c : cases) {
        const TodayPlace& place = *Today().Find(c.code);
        EXPECT_EQ(TodayProvince(place), c.province) << c.code;
        EXPECT_EQ(TodayPrefecture(place), c.prefecture) << c.code;
    }
}

}  // namespace
}  // namespace varnel
