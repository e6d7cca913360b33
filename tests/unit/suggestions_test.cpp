// SPDX-License-Identifier: Apache-2.0
// What a typed plate may have been meant to be: a table of texts (UTF-8, as
// the engine's edge takes them) with the plates suggested, in order, and the
// characters each changed. Narrow literals are compiled to GBK; u8 ones stay UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lookup/finding.h"

namespace varnel {
namespace {

const Engine& BuiltIn() {
    static const Engine engine;
    return engine;
}

using Suggested = std::vector<std::pair<std::string, std::size_t>>;

Suggested SuggestionsOf(const std::string& utf8, bool must_be_valid) {
    std::string gbk;
    const SearchOutcome outcome = BuiltIn().Codec().ToGbk(utf8, gbk) == GbkCodec::Result::Converted
                                      ? Find(BuiltIn().Table(), gbk, true).outcome
                                      : SearchOutcome::Rejected;
    Suggested suggested;
    for (Suggestion& s : Suggestions(BuiltIn(), utf8, outcome, true, must_be_valid)) {
        suggested.emplace_back(std::move(s.plate), s.changed);
    }
    return suggested;
}

TEST(SuggestionsTest, TypingSlipsThenCameraReadings) {
    const struct {
        const char* name;
        std::string utf8;
        bool must_be_valid;
        Suggested expected;
    } cases[] = {
        {"O for 0, typed", u8"沪A0OO1", false, {{"沪A0001", 2}}},
        {"a bullet, outside GBK, dropped", u8"沪•A12345", false, {{"沪A12345", 0}}},
        {"a province a camera confuses", u8"泸A12345", false, {{"沪A12345", 1}, {"沪A1Z345", 2}, {"沪A1234S", 2}}},
        {"a province's own office, found as it is", u8"皖O12345", false, {}},
        {"a municipality's O, valid, its place unknown", u8"京O12345", false,
         {{"京Q12345", 1}, {"京Q1Z345", 2}, {"京Q1234S", 2}}},
        {"the embassy plate since 2017, read by a camera", u8"224S78使", false, {{"224578使", 1}}},
        {"the embassy plate since 2017, typed full-width", u8"２２４５７８使", false, {{"224578使", 0}}},
        {"the embassy plate since 2017, found as it is", u8"224578使", false, {}},
        {"the consulate plate since 2018, found as it is", u8"沪22478领", false, {}},
        {"valid only, where the typed fix is not", u8"沪AO0001", true,
         {{"沪A00001", 1}, {"沪AD0001", 1}, {"沪AQ0001", 1}}},
        {"the typed fix, invalid, refused", u8"沪A0OO1", true, {}},
        {"a valid plate found as it is", u8"京A12345", false, {}},
        {"no plate", u8"ＡＢ", false, {}},
        {"no UTF-8", "\xFF\xFE", false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SuggestionsOf(c.utf8, c.must_be_valid), c.expected) << c.name;
}

}  // namespace
}  // namespace varnel
