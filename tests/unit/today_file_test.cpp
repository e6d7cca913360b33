// SPDX-License-Identifier: Apache-2.0
// Today's places read from a text in today.txt's format: a sound text gives an
// engine whose answers follow it, and every bad line is refused with its number.
// The texts are UTF-8 (u8 literals), as a file of today's places is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/engine.h"
#include "lookup/today_file.h"

namespace varnel {
namespace {

const GbkCodec& Codec() {
    static const GbkCodec codec;
    return codec;
}

const std::string kHead = u8"# current-to: 2027-01-31\n# divisions: a division list\n"
                          u8"code\tplace\tdivision\tchanges\tnote\tsources\tsourcing\n";
// A made-up correction, for these tests only: 冀X for a place of its own, and 鄂F renamed.
const std::string kRows =
    u8"冀X\t河北省雄安新区\t133100\tadded@2027-01@-\t冀X，旧表未收\tA notice <https://example.org/x>\tsourced\n"
    u8"鄂F\t湖北省襄阳市\t420600\trenamed@2010-12@湖北省襄樊市\t2010年由襄樊市更名\tA decision <https://example.org/f>\tsourced\n"
    u8"晋G\t山西省\t140000\tsplit@1993@山西省雁北地区@山西省大同市:140200,山西省朔州市:140600;suspended@2018-02@-\t"
    u8"原雁北地区\t-\tunsourced: a test\n";

std::vector<TodayFileProblem> Problems(const std::string& text) {
    std::vector<TodayFileProblem> problems;
    EXPECT_FALSE(ReadTodayFile(text, Codec(), problems).has_value());
    return problems;
}

TEST(TodayFileTest, ASoundTextGivesItsRows) {
    std::vector<TodayFileProblem> problems;
    // Lines may end in CR LF or CR, and blank lines and comments say nothing.
    const std::optional<TodayTable> today =
        ReadTodayFile(kHead + u8"# a comment\r\n  \t\r" + kRows, Codec(), problems);
    ASSERT_TRUE(today.has_value());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(today->CurrentTo(), "2027-01-31");
    EXPECT_EQ(today->DivisionsSource(), "a division list");
    ASSERT_EQ(today->Rows().size(), 3u);
    EXPECT_EQ(TodayLine(*today, "冀X12345"), "今日归属地：河北省雄安新区（冀X，旧表未收）");
    const TodayPlace& renamed = *today->Find("鄂F");
    EXPECT_EQ(renamed.division, "420600");
    ASSERT_EQ(renamed.change_count, 1u);
    EXPECT_EQ(renamed.changes[0].kind, "renamed");
    EXPECT_EQ(renamed.changes[0].old, "湖北省襄樊市");
    ASSERT_EQ(renamed.source_count, 1u);
    EXPECT_EQ(renamed.sources[0].title, "A decision");
    EXPECT_EQ(renamed.sources[0].address, "https://example.org/f");
    const TodayPlace& split = *today->Find("晋G");
    ASSERT_EQ(split.change_count, 2u);
    ASSERT_EQ(split.changes[0].successor_count, 2u);
    EXPECT_EQ(split.changes[0].successors[1].place, "山西省朔州市");
    EXPECT_EQ(split.changes[0].successors[1].division, "140600");
    EXPECT_EQ(split.changes[1].successor_count, 0u);
    EXPECT_EQ(TodayStatus(split), "停发");
    EXPECT_EQ(split.sourcing, "unsourced: a test");
    EXPECT_EQ(today->Find("沪A"), nullptr);  // only the text's rows
    EXPECT_TRUE(today->Codes().HasOffice("冀", 'X'));
    EXPECT_FALSE(today->Codes().HasOffice("沪", 'A'));
}

TEST(TodayFileTest, TheEngineAnswersFromTheText) {
    std::vector<TodayFileProblem> problems;
    const std::unique_ptr<const Engine> engine = Engine::WithToday(kHead + kRows, problems);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(TodayLine(engine->Today(), "冀X12345"), "今日归属地：河北省雄安新区（冀X，旧表未收）");
    EXPECT_EQ(TodayLine(Engine().Today(), "冀X12345"), "今日归属地：不详（今日在用的号牌代号中没有冀X）");
    EXPECT_EQ(engine->Table().Count(), Engine().Table().Count());  // the old table stays
    EXPECT_EQ(Engine::WithToday(kHead + u8"沪A\t-\n", problems), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 4u);
}

// A suspension is dated by itself: a rename after it moves neither the status nor the date.
TEST(TodayFileTest, ASuspensionKeepsItsOwnDate) {
    std::vector<TodayFileProblem> problems;
    const std::optional<TodayTable> today = ReadTodayFile(
        kHead + u8"粤Y\t广东省佛山市\t440600\tsuspended@2018-02@广东省南海;renamed@2020-05@广东省南海\t南海今为佛山市南海区\t"
                u8"A notice <https://example.org/y>\tsourced\n",
        Codec(), problems);
    ASSERT_TRUE(today.has_value());
    const TodayPlace& place = *today->Find("粤Y");
    EXPECT_EQ(TodayStatus(place), "停发");
    EXPECT_EQ(TodaySuspension(place), "2018年2月起停发，已发号牌仍有效");
    EXPECT_EQ(TodayLine(*today, "粤Y12345"),
              "今日归属地：广东省佛山市（南海今为佛山市南海区）（2018年2月起停发，已发号牌仍有效）");
}

// A table without a province's O: its plates stay valid, and today's answer
// says that no source gives their place, never that the code is not in use.
TEST(TodayFileTest, AProvincesOwnOfficeWithoutARow) {
    std::vector<TodayFileProblem> problems;
    const std::unique_ptr<const Engine> engine = Engine::WithToday(kHead + kRows, problems);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(TodayLine(engine->Today(), "粤O00001"), "今日归属地：不详（来源未载明粤O今日的归属地）");
    EXPECT_EQ(TodayLine(engine->Today(), "粤A00001"), "今日归属地：不详（今日在用的号牌代号中没有粤A）");
}

// Each kind of bad line, alone in a sound text, on line 4 (after kHead).
TEST(TodayFileTest, EachBadLineIsRefusedWithItsNumber) {
    const struct {
        std::string row, message;
    } cases[] = {
        {u8"沪A\t上海市\t310000\t-\t-\t-", u8"a row has 7 TAB-separated fields, none empty ('-' for none)"},
        {u8"沪A\t\t310000\t-\t-\t-\tsourced", u8"a row has 7 TAB-separated fields, none empty ('-' for none)"},
        {u8"港A\t上海市\t310000\t-\t-\t-\tsourced",
         u8"the code '港A' is not a province's abbreviation and a capital letter"},
        {u8"沪a\t上海市\t310000\t-\t-\t-\tsourced",
         u8"the code '沪a' is not a province's abbreviation and a capital letter"},
        {u8"沪A\t上海市\t31000\t-\t-\t-\tsourced", u8"the division code '31000' is not 6 digits"},
        {u8"沪A\t上海市\t３１００００\t-\t-\t-\tsourced", u8"the division code '３１００００' is not 6 digits"},
        {u8"沪A\t上海市\t310000\t-\t-\t-\tmaybe", u8"sourcing is 'sourced', 'unsourced...' or 'disputed: ...'"},
        {u8"沪A\t上海市\t310000\tmoved@2010@-\t-\t-\tunsourced",
         u8"the change 'moved@2010@-' is not kind@YYYY[-MM]@old, or for a split split@YYYY[-MM]@old@successors "
         u8"(kinds: added, merged, reassigned, renamed, retired, split, suspended, typo)"},
        {u8"沪A\t上海市\t310000\trenamed@2010-1@-\t-\t-\tunsourced",
         u8"the change 'renamed@2010-1@-' is not kind@YYYY[-MM]@old, or for a split split@YYYY[-MM]@old@successors "
         u8"(kinds: added, merged, reassigned, renamed, retired, split, suspended, typo)"},
        {u8"沪A\t上海市\t310000\tsplit@2010@-@上海市:3100\t-\t-\tunsourced",
         u8"the successor '上海市:3100' is not place:division (6 digits)"},
        {u8"沪A\t上海市\t310000\trenamed@2010@-\t-\t-\tsourced",
         u8"a change needs a source, or sourcing 'unsourced...' or 'disputed: ...'"},
        {u8"沪A\t上海市\t310000\t-\t-\tA notice https://example.org\tsourced",
         u8"the source 'A notice https://example.org' is not 'title <address>'"},
        {u8"沪A\t上海市\xF0\x9F\x98\x80\t310000\t-\t-\t-\tsourced", u8"the character '\xF0\x9F\x98\x80' is not GBK-encodable"},
        {u8"沪A\t上海\xFF\t310000\t-\t-\t-\tsourced", u8"the line is not UTF-8"},
        {u8"# current-to: 2027-1-31", u8"current-to '2027-1-31' is not a date YYYY-MM-DD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const std::vector<TodayFileProblem> problems = Problems(kHead + c.row + "\n");
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems[0].line, 4u);
        EXPECT_EQ(problems[0].message, c.message);
    }
}

TEST(TodayFileTest, EveryBadLineIsTold) {
    const std::vector<TodayFileProblem> problems =
        Problems(kHead + kRows + u8"鄂F\t湖北省襄阳市\t420600\t-\t-\t-\tsourced\n" + u8"沪A\t上海市\t31\t-\t-\t-\tsourced\n");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 7u);
    EXPECT_EQ(problems[0].message, u8"the code 鄂F has a row already, on line 5");
    EXPECT_EQ(problems[1].line, 8u);

    const std::vector<TodayFileProblem> headless = Problems(u8"# a comment only\n");
    ASSERT_EQ(headless.size(), 3u);
    EXPECT_EQ(headless[0].line, 0u);
    EXPECT_EQ(headless[0].message, "no header line");
    EXPECT_EQ(headless[1].message, "no '# current-to: ...' line");
    EXPECT_EQ(headless[2].message, "no '# divisions: ...' line");
    EXPECT_EQ(Problems(u8"code\tplace\n")[0].message,
              "the header line must be: code<TAB>place<TAB>division<TAB>changes<TAB>note<TAB>sources<TAB>sourcing");
}

}  // namespace
}  // namespace varnel
