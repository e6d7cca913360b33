// SPDX-License-Identifier: Apache-2.0
// Lookups per second through the C interface, on one thread and on two
// sharing one engine: each lookup is the call, its UTF-8 in and out, and the
// result's free. The plates go round a set like the console benchmark's.
//
// Cores of a virtual machine need not be equal (here one ran these lookups
// at 1.7 times the other's rate, and which one changed from run to run), so
// one thread is also run on each core alone, and two threads are set against
// the fastest core and against the sum of all the cores' rates, which is what
// two threads could reach at best. They run in five rounds, one after the
// other in each, and each one's best rate is kept: another program's load
// only ever slows a run, and comes and goes over seconds.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "include/varnel.h"

namespace {

// UTF-8, as the interface takes text (u8: the other literals are compiled to GBK).
constexpr std::array<const char*, 8> kPlates = {u8"沪A0001",  u8"鄂f12345", u8"京N8F8K8", u8"粤B12345",
                                                u8"辽Y12345", u8"川a-1234", u8"苏E00001", u8"A12"};

varnel_engine* Engine() {
    static varnel_engine* const engine = [] {
        varnel_engine* made = nullptr;
        if (varnel_open(&made) != VARNEL_OK) std::abort();
        return made;
    }();
    return engine;
}

void Lookups(benchmark::State& state) {
    const varnel_engine* engine = Engine();
    std::size_t next = static_cast<std::size_t>(state.thread_index()) * 3;
    for (auto _ : state) {
        varnel_lookup* result = nullptr;
        if (varnel_lookup_plate(engine, kPlates[next++ % kPlates.size()], VARNEL_NUL_TERMINATED, 1, &result) !=
            VARNEL_OK) {
            state.SkipWithError("a lookup failed");
            break;
        }
        benchmark::DoNotOptimize(result->region_count);
        varnel_lookup_free(result);
    }
    state.SetItemsProcessed(state.iterations());
}

// One thread held to one core, and let go after.
void LookupsOnCore(benchmark::State& state, int core) {
    cpu_set_t before, only;
    pthread_getaffinity_np(pthread_self(), sizeof before, &before);
    CPU_ZERO(&only);
    CPU_SET(core, &only);
    if (pthread_setaffinity_np(pthread_self(), sizeof only, &only) != 0) {
        state.SkipWithError("the thread could not be held to its core");
        return;
    }
    Lookups(state);
    pthread_setaffinity_np(pthread_self(), sizeof before, &before);
}

std::vector<int> Cores() {
    cpu_set_t allowed;
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allowed)) cores.push_back(core);
    }
    return cores;
}

// The console's report, keeping each benchmark's lookups per second.
class RateReporter : public benchmark::ConsoleReporter {
public:
    RateReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (run.error_occurred || rate == run.counters.end()) continue;
            double& best = rates[run.benchmark_name()];
            best = std::max(best, static_cast<double>(rate->second));
        }
    }
    std::map<std::string, double> rates;
};

}  // namespace

constexpr int kRounds = 5;

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<int> cores = Cores();
    for (int round = 0; round < kRounds; ++round) {
        for (int core : cores) {
            benchmark::RegisterBenchmark(("Lookups/core:" + std::to_string(core)).c_str(), LookupsOnCore, core)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark("Lookups", Lookups)->Threads(1)->Threads(2)->UseRealTime();
    }
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    double fastest = 0, sum = 0;
    for (int core : cores) {
        const double rate = reporter.rates["Lookups/core:" + std::to_string(core) + "/real_time"];
        std::printf("one thread on core %d: %.2f M lookups/s (best of %d rounds)\n", core, rate / 1e6, kRounds);
        fastest = std::max(fastest, rate);
        sum += rate;
    }
    const double two = reporter.rates["Lookups/real_time/threads:2"];
    if (fastest > 0 && two > 0) {
        std::printf("two threads: %.2f M lookups/s, %.2fx one thread on the fastest core; %.0f%% of the %zu cores' "
                    "rates summed (goal: 3 M/s on one thread, 1.7x that on two)\n",
                    two / 1e6, two / fastest, 100 * two / sum, cores.size());
    }
    return 0;
}
