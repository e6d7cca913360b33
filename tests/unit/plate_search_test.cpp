// The plate search: normalisation, every sink call in order, and agreement with
// a plain scan of all rows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "lookup/plate_search.h"

namespace varnel {
namespace {

// Records every call the search makes, as "busy true", "precision …", "line …".
class RecordingSink : public SearchSink {
public:
    std::vector<std::string> calls;
    void AppendLine(std::string_view line) override { calls.push_back("line " + std::string(line)); }
    void ShowPrecision(std::string_view text) override { calls.push_back("precision " + std::string(text)); }
    void SetBusy(bool busy) override { calls.push_back(busy ? "busy true" : "busy false"); }
};

const PlateTable& Table() {
    static const PlateTable table(std::vector<std::string>(PlateListing().begin(), PlateListing().end()));
    return table;
}

// The search as a plain scan over every row in every pass: the reference that
// the indexed search must agree with.
SearchOutcome ScanAllRows(const PlateTable& table, std::string_view entry, bool auto_adjust, SearchSink& sink) {
    const std::string plate = NormalizePlate(entry);
    if (plate.size() < 3) return SearchOutcome::Rejected;
    sink.SetBusy(true);
    sink.AppendLine("");
    sink.AppendLine("您所查的号码是：" + plate);
    bool found = false;
    for (std::size_t n = auto_adjust ? plate.size() : 6; n > 2; --n) {
        if (n >= 6 && n <= 12) sink.ShowPrecision(PrecisionText(n));
        for (std::size_t i = 0; i < table.Count(); ++i) {
            const std::string& row = table.Row(i);
            if (plate.substr(0, n) == row.substr(0, n)) {
                sink.AppendLine(row.substr(row.find(',') + 1).substr(0, 100));
                found = true;
            }
        }
        if (found) {
            sink.SetBusy(false);
            return SearchOutcome::Found;
        }
    }
    sink.AppendLine("没有找到" + plate + "的记录。");
    sink.SetBusy(false);
    return SearchOutcome::NotFound;
}

const std::vector<std::string> kHuA = {
    "上海市区", "上海市营运客车专用牌照", "上海市营运客车专用牌照", "上海市营运客车专用牌照",
    "上海市营运客车专用牌照", "上海市营运客车专用牌照", "上海市私营/个体营运车专用牌照",
    "上海市汽车租赁公司车专用牌照", "上海市私车牌照"};

struct Case {
    const char* entry;
    bool auto_adjust;
    const char* plate;
    std::vector<int> precisions;
    std::vector<std::string> lines;  // after the heading
    SearchOutcome outcome;
};

std::vector<std::string> Expected(const Case& c) {
    if (c.outcome == SearchOutcome::Rejected) return {};
    std::vector<std::string> calls = {"busy true", "line ", std::string("line 您所查的号码是：") + c.plate};
    // The found lines follow the last precision shown; earlier passes find nothing.
    for (int n : c.precisions) calls.push_back("precision " + std::string(PrecisionText(n)));
    for (const std::string& line : c.lines) calls.push_back("line " + line);
    calls.push_back("busy false");
    return calls;
}

class SearchCaseTest : public testing::TestWithParam<Case> {};

TEST_P(SearchCaseTest, MakesExactlyTheseSinkCalls) {
    const Case& c = GetParam();
    RecordingSink sink;
    EXPECT_EQ(SearchPlate(Table(), c.entry, c.auto_adjust, sink), c.outcome);
    EXPECT_EQ(sink.calls, Expected(c));
}

const std::string kNotFoundA12 = "没有找到A12的记录。";

INSTANTIATE_TEST_SUITE_P(
    Plates, SearchCaseTest,
    testing::Values(
        Case{"沪A0001", true, "沪A0001", {7, 6}, kHuA, SearchOutcome::Found},
        Case{"沪A0001", false, "沪A0001", {6}, kHuA, SearchOutcome::Found},
        Case{"沪AM1234", true, "沪AM1234", {8, 7, 6}, {"上海市营运客车专用牌照"}, SearchOutcome::Found},
        Case{"沪AM1234", false, "沪AM1234", {6}, {"上海市营运客车专用牌照"}, SearchOutcome::Found},
        Case{"京b-123", true, "京B123", {6}, {"北京市出租车"}, SearchOutcome::Found},
        Case{"京b-123", false, "京B123", {6}, {"北京市出租车"}, SearchOutcome::Found},
        Case{"a12", true, "A12", {}, {kNotFoundA12}, SearchOutcome::NotFound},
        Case{"a12", false, "A12", {6}, {kNotFoundA12}, SearchOutcome::NotFound},
        Case{"沪", true, "", {}, {}, SearchOutcome::Rejected},
        Case{"", false, "", {}, {}, SearchOutcome::Rejected},
        Case{"沪-", true, "", {}, {}, SearchOutcome::Rejected},
        Case{"沪-_", false, "", {}, {}, SearchOutcome::Rejected},
        Case{"ab", true, "", {}, {}, SearchOutcome::Rejected},
        Case{"沪A", true, "沪A", {}, kHuA, SearchOutcome::Found},
        Case{"沪AM", true, "沪AM", {}, {"上海市营运客车专用牌照"}, SearchOutcome::Found},
        Case{"沪AB123", true, "沪AB123", {7, 6}, kHuA, SearchOutcome::Found},
        Case{"沪b1234", true, "沪B1234", {7, 6},
             {"上海市区", "上海市货运出租车", "上海市营运客车专用牌照", "上海市营运客车专用牌照",
              "上海市营运客车专用牌照", "上海市营运客车专用牌照", "上海市营运客车专用牌照"},
             SearchOutcome::Found},
        Case{"贵g1234", true, "贵G1234", {7, 6}, {"贵州省安顺，"}, SearchOutcome::Found},
        Case{"沪A,上海", true, "沪A,上海", {8}, {"上海市区"}, SearchOutcome::Found},
        Case{" 沪A0001", true, " 沪A0001", {8, 7, 6}, {"没有找到 沪A0001的记录。"}, SearchOutcome::NotFound},
        Case{"沪A123456789", true, "沪A123456789", {12, 11, 10, 9, 8, 7, 6}, kHuA, SearchOutcome::Found}));

TEST(NormalizePlateTest, RaisesLettersAndDropsDashesAndUnderscores) {
    EXPECT_EQ(UpperAscii("abz AZ09-_沪a"), "ABZ AZ09-_沪A");
    EXPECT_EQ(NormalizePlate(" 沪-a_b 1 "), " 沪AB 1 ");
    // 乢 is 0x81 0x5F: its second byte is no underscore and stays.
    EXPECT_EQ(NormalizePlate("乢_A"), "乢A");
    // Double-byte characters whose second byte is a small letter are left alone.
    EXPECT_EQ(UpperAscii("\x81\x61\x62"), "\x81\x61\x42");
    // A stray lead byte before "-_": once "-" is gone, it pairs with "_" into 乢.
    EXPECT_EQ(NormalizePlate("\x81-_"), "\x81_");
}

TEST(SearchPlateTest, PrecisionPanelKeepsItsTextForShortPlates) {
    // After 沪A0001 the panel reads 低; a12 with the option on shows nothing new.
    RecordingSink sink;
    SearchPlate(Table(), "沪A0001", true, sink);
    sink.calls.clear();
    SearchPlate(Table(), "a12", true, sink);
    for (const std::string& call : sink.calls) EXPECT_EQ(call.rfind("precision", 0), std::string::npos);
}

TEST(SearchPlateTest, CutsRegionsAtOneHundredBytes) {
    const std::string long_region(150, 'x');
    const PlateTable table({"沪A," + long_region});
    RecordingSink sink;
    ASSERT_EQ(SearchPlate(table, "沪A1", true, sink), SearchOutcome::Found);
    EXPECT_EQ(sink.calls[3], "line " + long_region.substr(0, 100));
}

// Awkward byte strings: the search must stay in bounds and agree with the scan.
TEST(SearchPlateTest, OddBytesAreSearchedSafely) {
    const std::vector<std::string> entries = {
        std::string("\x81", 1), std::string("\xFE\xFE\xFE", 3), std::string("沪A\x81", 4),
        std::string("\x00\x00\x00", 3), std::string("沪") + '\0' + "A1", std::string("\x80\xFF\x7F-_", 5),
        std::string(5000, '\xB0'), std::string(3000, '-') + "沪A1", "沪A,上海市区extra"};
    for (const std::string& entry : entries) {
        for (bool auto_adjust : {true, false}) {
            RecordingSink fast, reference;
            EXPECT_EQ(SearchPlate(Table(), entry, auto_adjust, fast),
                      ScanAllRows(Table(), entry, auto_adjust, reference));
            EXPECT_EQ(fast.calls, reference.calls);
        }
    }
}

TEST(SearchPlateTest, AgreesWithAPlainScanOfAllRows) {
    std::vector<std::string> entries;
    for (std::string_view row : PlateListing()) {
        const std::string key(row.substr(0, row.find(',')));
        entries.push_back(key);
        entries.push_back(key + "12345");
        entries.push_back(std::string(row));
        entries.push_back(std::string(row.substr(0, row.size() - 1)));
    }
    std::mt19937 random(20261212);
    const std::string alphabet = "ABCDEFGHMNUVWXYZ0123456789-_, abz";
    for (int i = 0; i < 20000; ++i) {
        std::string_view row = PlateListing()[random() % PlateListing().size()];
        std::string entry(row.substr(0, 2 + random() % 3));
        for (std::size_t extra = random() % 10; extra > 0; --extra) entry += alphabet[random() % alphabet.size()];
        entries.push_back(entry);
    }
    for (const std::string& entry : entries) {
        for (bool auto_adjust : {true, false}) {
            RecordingSink fast, reference;
            const SearchOutcome outcome = SearchPlate(Table(), entry, auto_adjust, fast);
            ASSERT_EQ(outcome, ScanAllRows(Table(), entry, auto_adjust, reference)) << entry;
            ASSERT_EQ(fast.calls, reference.calls) << entry;
        }
    }
}

}  // namespace
}  // namespace varnel
