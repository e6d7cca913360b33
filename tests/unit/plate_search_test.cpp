// SPDX-License-Identifier: Apache-2.0
// The plate search: normalisation, every sink call in order, and agreement with
// a plain scan of all rows.
#include <gtest/gtest.h>

#include <algorithm>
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

// The reference's own reading of an entry: a lead byte 0x81-0xFE and a trail
// byte 0x40-0xFE other than 0x7F make one character; small ASCII letters are
// raised; every "-", then every "_", that stands alone as a character goes.
std::string ReferenceNormalize(std::string text) {
    for (char drop : {'\0', '-', '_'}) {  // '\0': the raising pass drops nothing
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned lead = static_cast<unsigned char>(text[i]);
            const unsigned trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
                out += text.substr(i++, 2);
            } else if (drop == '\0') {
                out += static_cast<char>(text[i] >= 'a' && text[i] <= 'z' ? text[i] - 'a' + 'A' : text[i]);
            } else if (text[i] != drop) {
                out += text[i];
            }
        }
        text = out;
    }
    return text;
}

const std::string kLow = "当前搜索精度：低", kMidLow = "当前搜索精度：中低", kMid = "当前搜索精度：中",
                  kMidHigh = "当前搜索精度：中高", kHigh = "当前搜索精度：高";

// The status text of the pass comparing 6, 7, … 12 bytes.
const std::string kPrecisionByBytes[] = {kLow, kMidLow, kMid, kMidHigh, kHigh, kHigh, kHigh};

// The search as a plain scan over every row in every pass: the reference that
// the indexed search must agree with.
SearchOutcome ScanAllRows(const PlateTable& table, std::string_view entry, bool auto_adjust, SearchSink& sink) {
    const std::string plate = ReferenceNormalize(std::string(entry));
    if (plate.size() < 3) return SearchOutcome::Rejected;
    sink.SetBusy(true);
    sink.AppendLine("");
    sink.AppendLine("您所查的号码是：" + plate);
    bool found = false;
    for (std::size_t n = auto_adjust ? plate.size() : 6; n > 2; --n) {
        if (n >= 6 && n <= 12) sink.ShowPrecision(kPrecisionByBytes[n - 6]);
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
    const char* name;  // names the case in test output
    const char* entry;
    bool auto_adjust;
    const char* plate;
    std::vector<std::string> precisions;
    std::vector<std::string> lines;  // after the heading
    SearchOutcome outcome;
};

// Test names and failure messages show the case by its name.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> Expected(const Case& c) {
    if (c.outcome == SearchOutcome::Rejected) return {};
    std::vector<std::string> calls = {"busy true", "line ", std::string("line 您所查的号码是：") + c.plate};
    // The found lines follow the last precision shown; earlier passes find nothing.
    for (const std::string& text : c.precisions) calls.push_back("precision " + text);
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
        Case{"HuA0001", "沪A0001", true, "沪A0001", {kMidLow, kLow}, kHuA, SearchOutcome::Found},
        Case{"HuA0001_fixed", "沪A0001", false, "沪A0001", {kLow}, kHuA, SearchOutcome::Found},
        Case{"HuAM1234", "沪AM1234", true, "沪AM1234", {kMid, kMidLow, kLow}, {"上海市营运客车专用牌照"},
             SearchOutcome::Found},
        Case{"HuAM1234_fixed", "沪AM1234", false, "沪AM1234", {kLow}, {"上海市营运客车专用牌照"}, SearchOutcome::Found},
        Case{"JingB123", "京b-123", true, "京B123", {kLow}, {"北京市出租车"}, SearchOutcome::Found},
        Case{"JingB123_fixed", "京b-123", false, "京B123", {kLow}, {"北京市出租车"}, SearchOutcome::Found},
        Case{"HuAM12345_9_bytes", "沪AM12345", true, "沪AM12345", {kMidHigh, kMid, kMidLow, kLow},
             {"上海市营运客车专用牌照"}, SearchOutcome::Found},
        Case{"HuAM123456_10_bytes", "沪AM123456", true, "沪AM123456", {kHigh, kMidHigh, kMid, kMidLow, kLow},
             {"上海市营运客车专用牌照"}, SearchOutcome::Found},
        Case{"HuA12345678_11_bytes", "沪A12345678", true, "沪A12345678",
             {kHigh, kHigh, kMidHigh, kMid, kMidLow, kLow}, kHuA, SearchOutcome::Found},
        Case{"HuA123456789_12_bytes", "沪A123456789", true, "沪A123456789",
             {kHigh, kHigh, kHigh, kMidHigh, kMid, kMidLow, kLow}, kHuA, SearchOutcome::Found},
        Case{"A12", "a12", true, "A12", {}, {kNotFoundA12}, SearchOutcome::NotFound},
        Case{"A12_fixed", "a12", false, "A12", {kLow}, {kNotFoundA12}, SearchOutcome::NotFound},
        Case{"Hu_rejected", "沪", true, "", {}, {}, SearchOutcome::Rejected},
        Case{"empty_rejected", "", false, "", {}, {}, SearchOutcome::Rejected},
        Case{"HuDash_rejected", "沪-", true, "", {}, {}, SearchOutcome::Rejected},
        Case{"HuDashUnderscore_rejected", "沪-_", false, "", {}, {}, SearchOutcome::Rejected},
        Case{"ab_rejected", "ab", true, "", {}, {}, SearchOutcome::Rejected},
        Case{"HuA_key_alone", "沪A", true, "沪A", {}, kHuA, SearchOutcome::Found},
        Case{"HuAM_key_alone", "沪AM", true, "沪AM", {}, {"上海市营运客车专用牌照"}, SearchOutcome::Found},
        Case{"HuAB123_no_such_key", "沪AB123", true, "沪AB123", {kMidLow, kLow}, kHuA, SearchOutcome::Found},
        Case{"HuB1234", "沪b1234", true, "沪B1234", {kMidLow, kLow},
             {"上海市区", "上海市货运出租车", "上海市营运客车专用牌照", "上海市营运客车专用牌照",
              "上海市营运客车专用牌照", "上海市营运客车专用牌照", "上海市营运客车专用牌照"},
             SearchOutcome::Found},
        Case{"GuiG1234", "贵g1234", true, "贵G1234", {kMidLow, kLow}, {"贵州省安顺，"}, SearchOutcome::Found},
        Case{"HuA_comma_region", "沪A,上海", true, "沪A,上海", {kMid}, {"上海市区"}, SearchOutcome::Found},
        Case{"leading_blank", " 沪A0001", true, " 沪A0001", {kMid, kMidLow, kLow}, {"没有找到 沪A0001的记录。"},
             SearchOutcome::NotFound}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(NormalizePlateTest, RaisesLettersAndDropsDashesAndUnderscores) {
    EXPECT_EQ(NormalizePlate("abz AZ09沪a"), "ABZ AZ09沪A");
    EXPECT_EQ(NormalizePlate(" 沪-a_b 1 "), " 沪AB 1 ");
    // 乢 is 0x81 0x5F: its second byte is no underscore and stays.
    EXPECT_EQ(NormalizePlate("乢_A"), "乢A");
    // Double-byte characters whose second byte is a small letter are left alone.
    EXPECT_EQ(NormalizePlate("\x81\x61\x62"), "\x81\x61\x42");
    // A stray lead byte before "-_": once "-" is gone, it pairs with "_" into 乢.
    EXPECT_EQ(NormalizePlate("\x81-_"), "\x81_");
    // Entries about as long as the room a NormalizedPlate has, and longer.
    for (std::size_t length : {31, 32, 33, 34, 100}) {
        const std::string entry = std::string(length - 3, 'b') + "-_沪";
        EXPECT_EQ(NormalizePlate(entry), std::string(length - 3, 'B') + "沪") << length;
    }
}

// GBK text normalised once is normalised: the answer normalises an entry once
// for both the search and the check, which each read it as NormalizedPlate does.
// (Bytes that are no GBK text can pair anew once a "-" between them is gone.)
TEST(NormalizePlateTest, ChangesNothingInGbkTextTheSecondTime) {
    const std::vector<std::string> characters = {"-", "_", "a", "z", "A", "0", " ", std::string(1, '\0'), "\x7F",
                                                 "\x81\x5F", "\x81\x61", "\xB0\xA1", "沪", "·"};
    std::mt19937 random(20261214);
    for (int i = 0; i < 20000; ++i) {
        std::string entry;
        for (std::size_t n = random() % 12; n > 0; --n) entry += characters[random() % characters.size()];
        const std::string once = NormalizePlate(entry);
        ASSERT_EQ(NormalizePlate(once), once) << testing::PrintToString(entry);
    }
}

// Every byte at every place of entries short and long: only "-", "_" and a
// to z make an entry need normalising.
TEST(NormalizePlateTest, TellsWhichEntriesNeedIt) {
    for (std::size_t length : {1, 7, 8, 9, 16, 19}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string entry(length, '\xB0');  // a lead byte, as in a plate's first character
                entry[at] = static_cast<char>(byte);
                const bool changes = byte == '-' || byte == '_' || (byte >= 'a' && byte <= 'z');
                ASSERT_EQ(IsNormalized(entry), !changes) << "byte " << byte << " at " << at << " of " << length;
            }
        }
    }
    EXPECT_TRUE(IsNormalized(""));
}

// An agreement reads a normalised entry where it is, and keeps its own copy
// of one that normalising changed, which outlives the entry.
TEST(AgreementTest, KeepsThePlateItReadsAliveOrReadsTheEntry) {
    const std::string plain = "沪A0001";
    const Agreement as_given(Table(), plain, true);
    EXPECT_EQ(as_given.plate.data(), plain.data());
    std::string typed = "沪a-0001";
    const Agreement normalised(Table(), typed, true);
    typed.assign(typed.size(), 'x');
    EXPECT_EQ(normalised.plate, "沪A0001");
    EXPECT_EQ(normalised.found_pass, as_given.found_pass);
    EXPECT_NE(normalised.found_pass, 0u);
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
            const Agreement agreement(Table(), entry, auto_adjust);
            if (outcome == SearchOutcome::Found) {
                const RowRange rows = agreement.candidates;
                const auto first = std::find_if(rows.begin(), rows.end(),
                                                [&](std::size_t row) { return agreement.Finds(Table(), row); });
                ASSERT_EQ(agreement.first_found, *first) << entry;
            }
        }
    }
}

}  // namespace
}  // namespace varnel
