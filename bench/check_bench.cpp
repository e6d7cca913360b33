// SPDX-License-Identifier: Apache-2.0
// Time of one whole-plate check: a valid plate allocates nothing, so its time is
// the check alone; an invalid one adds its reason's text. And the time of
// telling a province by its character, by the check's perfect hash and by
// std::unordered_map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "lookup/plate_check.h"

namespace varnel {
namespace {

const IssuingCodes& Codes() {
    static const IssuingCodes codes({"京A", "京B", "沪A", "沪B", "辽A", "粤B"});
    return codes;
}

void Check(benchmark::State& state, const char* entry) {
    for (auto _ : state) benchmark::DoNotOptimize(CheckPlate(entry, Codes()));
}

void CheckWithReason(benchmark::State& state, const char* entry) {
    for (auto _ : state) benchmark::DoNotOptimize(CheckReason(CheckPlate(entry, Codes())));
}

BENCHMARK_CAPTURE(Check, ordinary, "沪A0001B");
BENCHMARK_CAPTURE(Check, small_new_energy, "京AD12345");
BENCHMARK_CAPTURE(Check, police_separated, "辽O·1234警");
// Small letters and a dash: read from the normalised copy.
BENCHMARK_CAPTURE(Check, needs_normalising, "沪a-0001b");
BENCHMARK_CAPTURE(CheckWithReason, unknown_office, "辽Y12345");
BENCHMARK_CAPTURE(CheckWithReason, letter_pair, "京A1A2B3");

// The characters a plate begins with, the 31 provinces and 使, eight times over, shuffled.
std::vector<std::string_view> FirstsAsked() {
    std::vector<std::string_view> firsts;
    for (int i = 0; i < 8; ++i) firsts.insert(firsts.end(), PlateFirstCharacters().begin(), PlateFirstCharacters().end());
    std::shuffle(firsts.begin(), firsts.end(), std::mt19937(2026));
    return firsts;
}

std::uint16_t CharacterOf(std::string_view gbk) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(gbk[0]) << 8 | static_cast<unsigned char>(gbk[1]));
}

// The check's perfect hash, against the plain map it stands in for.
void ProvinceLookup_perfect_hash(benchmark::State& state) {
    const std::vector<std::string_view> firsts = FirstsAsked();
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IssuingCodes::HasProvince(firsts[next]));
        if (++next == firsts.size()) next = 0;
    }
}

void ProvinceLookup_unordered_map(benchmark::State& state) {
    std::unordered_map<std::uint16_t, int> provinces;
    for (std::size_t i = 0; i + 1 < PlateFirstCharacters().size(); ++i) {  // all but 使
        provinces.emplace(CharacterOf(PlateFirstCharacters()[i]), static_cast<int>(i));
    }
    const std::vector<std::string_view> firsts = FirstsAsked();
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string_view c = firsts[next];
        benchmark::DoNotOptimize(c.size() == 2 && provinces.find(CharacterOf(c)) != provinces.end());
        if (++next == firsts.size()) next = 0;
    }
}

BENCHMARK(ProvinceLookup_perfect_hash);
BENCHMARK(ProvinceLookup_unordered_map);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
