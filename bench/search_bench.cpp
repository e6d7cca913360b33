// SPDX-License-Identifier: Apache-2.0
// Time of one search with a sink that discards everything; and of finding a
// head's rows, by the table's own index and by std::unordered_map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "lookup/plate_search.h"

namespace varnel {
namespace {

class DiscardingSink : public SearchSink {
public:
    void AppendLine(std::string_view line) override { benchmark::DoNotOptimize(line.data()); }
    void ShowPrecision(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
    void SetBusy(bool) override {}
};

// The same, its heading and not-found lines joined as strings rather than on
// the stack as SearchSink joins them.
class StringJoiningSink : public DiscardingSink {
public:
    void AppendHeading(std::string_view plate) override { AppendLine(std::string(kHeading).append(plate)); }
    void AppendNotFound(std::string_view plate) override {
        AppendLine(std::string(kNotFound).append(plate).append(kNotFoundEnd));
    }
};

template <class Sink>
void SearchInto(benchmark::State& state, const char* entry) {
    const PlateTable table(std::vector<std::string>(PlateListing().begin(), PlateListing().end()));
    Sink sink;
    for (auto _ : state) benchmark::DoNotOptimize(SearchPlate(table, entry, true, sink));
}

void Search(benchmark::State& state, const char* entry) { SearchInto<DiscardingSink>(state, entry); }
void SearchJoiningStrings(benchmark::State& state, const char* entry) { SearchInto<StringJoiningSink>(state, entry); }

// Twelve bytes: ten passes, the worst case.
BENCHMARK_CAPTURE(Search, worst_case_12_bytes, "沪A123456789");
BENCHMARK_CAPTURE(Search, typical_7_bytes, "沪A0001");
// A key alone agrees on its first pass.
BENCHMARK_CAPTURE(Search, found_on_first_pass, "沪AM");
BENCHMARK_CAPTURE(Search, not_found, "沪Y0001");
BENCHMARK_CAPTURE(SearchJoiningStrings, worst_case_12_bytes, "沪A123456789");
BENCHMARK_CAPTURE(SearchJoiningStrings, typical_7_bytes, "沪A0001");
BENCHMARK_CAPTURE(SearchJoiningStrings, found_on_first_pass, "沪AM");
BENCHMARK_CAPTURE(SearchJoiningStrings, not_found, "沪Y0001");

// The heads of the listing's rows and as many with the letter made small,
// which no row has, shuffled.
std::vector<std::uint32_t> HeadsAsked() {
    std::vector<std::uint32_t> heads;
    for (std::string_view row : PlateListing()) {
        heads.push_back(PackedHead(row));
        heads.push_back(PackedHead(row) | 0x20);
    }
    std::shuffle(heads.begin(), heads.end(), std::mt19937(2026));
    return heads;
}

// The index PlateTable keeps, against the plain map it stands in for.
void HeadLookup_HeadIndex(benchmark::State& state) {
    HeadIndex<std::size_t> index;
    for (std::string_view row : PlateListing()) ++index[PackedHead(row)];
    const std::vector<std::uint32_t> heads = HeadsAsked();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.Find(heads[next]));
        if (++next == heads.size()) next = 0;
    }
}

void HeadLookup_unordered_map(benchmark::State& state) {
    std::unordered_map<std::uint32_t, std::size_t> index;
    for (std::string_view row : PlateListing()) ++index[PackedHead(row)];
    const std::vector<std::uint32_t> heads = HeadsAsked();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto found = index.find(heads[next]);
        benchmark::DoNotOptimize(found == index.end() ? nullptr : &found->second);
        if (++next == heads.size()) next = 0;
    }
}

BENCHMARK(HeadLookup_HeadIndex);
BENCHMARK(HeadLookup_unordered_map);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
