// SPDX-License-Identifier: Apache-2.0
// Time of the scanner's first question of each character of a text: may a
// plate begin here? Asked of a bitset by code point, as PlateScanner asks it,
// and by a scan of the characters a plate begins with.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "lookup/engine.h"
#include "lookup/plate_check.h"

namespace varnel {
namespace {

// The code points of the characters a plate begins with.
std::vector<char32_t> Firsts() {
    static const Engine engine;
    std::vector<char32_t> firsts;
    for (std::string_view gbk : PlateFirstCharacters()) {
        std::string utf8;
        engine.Codec().AppendUtf8(gbk, utf8);
        firsts.push_back(DecodeUtf8(utf8, 0).code);
    }
    return firsts;
}

// Case notes like those scripts/bench-cli.sh makes for --extract, as code points.
std::vector<char32_t> Text() {
    const std::string utf8 = u8"车主张三，白色轿车，停在东门，等候处理，车牌沪A12345。订单号京A2023120800012，"
                             u8"联系电话13800138000，已登记，白色轿车，车牌粤·B88888。";
    std::vector<char32_t> text;
    for (std::size_t i = 0; i < utf8.size(); i += DecodeUtf8(utf8, i).size) text.push_back(DecodeUtf8(utf8, i).code);
    return text;
}

void MayBeFirst_bitset(benchmark::State& state) {
    std::bitset<0x10000> may_be_first;
    for (char32_t code : Firsts()) may_be_first.set(code);
    const std::vector<char32_t> text = Text();
    for (auto _ : state) {
        std::size_t count = 0;
        for (char32_t c : text) count += c < may_be_first.size() && may_be_first.test(c);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}

void MayBeFirst_find(benchmark::State& state) {
    const std::vector<char32_t> firsts = Firsts();
    const std::vector<char32_t> text = Text();
    for (auto _ : state) {
        std::size_t count = 0;
        for (char32_t c : text) count += std::find(firsts.begin(), firsts.end(), c) != firsts.end();
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}

BENCHMARK(MayBeFirst_bitset);
BENCHMARK(MayBeFirst_find);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
