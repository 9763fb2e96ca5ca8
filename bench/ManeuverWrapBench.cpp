// Wrapping one maneuver instruction into lines, for instructions of growing
// length (the list cuts what it shows, but a route answer may hold an
// instruction of any length under its size limit). The anchor is a single
// pass over the same text: the wrap's cost per character should stay level
// with it however long the text grows.

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>

#include "UI/ManeuverText.h"

namespace {

std::u16string Instruction(std::size_t length)
{
    std::u16string text;
    while (text.size() < length) {
        text += u"Continue straight ahead onto Benjamin Franklin Parkway ";
    }
    text.resize(length);
    return text;
}

void BM_Wrap_Instruction(benchmark::State& state)
{
    const std::u16string text = Instruction(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tavro::WrapManeuverInstruction(text, 45));
    }
}

void BM_Wrap_OnePass(benchmark::State& state)
{
    const std::u16string text = Instruction(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::count(text.begin(), text.end(), u' '));
    }
}

}  // namespace

BENCHMARK(BM_Wrap_Instruction)->ArgName("chars")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Wrap_OnePass)->ArgName("chars")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
