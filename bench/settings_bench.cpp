// Loading a large settings file: every key and value is found through a hash map, so the
// time grows with the file, not with its square. The target: 100,000 keys in under half
// a second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/reg_file_format.h"

namespace {

// n keys under one parent, each with one value, or n values in one key.
std::string SettingsText(int count, bool keys) {
  std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran]\n";
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    if (keys) text += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran\\key" + number + "]\n";
    text += "\"value" + number + "\"=dword:00000001\n";
  }
  return text;
}

void ParseSettings(benchmark::State& state, bool keys) {
  std::string text = SettingsText(static_cast<int>(state.range(0)), keys);
  for (auto _ : state) {
    zv::settings::SettingsKey root;
    std::string error;
    benchmark::DoNotOptimize(zv::settings::ParseRegFile(text, &root, &error));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ParseManyKeys(benchmark::State& state) { ParseSettings(state, true); }
void BM_ParseManyValuesInOneKey(benchmark::State& state) { ParseSettings(state, false); }

BENCHMARK(BM_ParseManyKeys)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseManyValuesInOneKey)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
