// SPDX-License-Identifier: Apache-2.0
// Time of one whole-plate check: a valid plate allocates nothing, so its time is
// the check alone; an invalid one adds its reason's text.
#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
