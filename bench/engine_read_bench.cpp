// Reading the 1,000,000-record benchmark table (warm cache): a sequential
// ReadRecord pass with and without FieldText of every field, ReadRecord in
// random order, and `cat FILE > /dev/null` of the same file as the ceiling.
// Each engine benchmark reports its time as a multiple of cat's (x_cat).
//
//   engine_read_bench [benchmark flags]      (table: TABULOR_BENCH_TABLE or
//                                            the one target bench_table writes)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"

namespace {

constexpr const char* kNoTable = "the benchmark table does not open (build the target bench_table)";

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of several cat runs, measured once.
double CatSeconds() {
  static double median = [] {
    std::string command = "cat '" + TablePath() + "' > /dev/null";
    std::vector<double> runs;
    for (int i = 0; i < 11; ++i) {
      auto start = std::chrono::steady_clock::now();
      if (std::system(command.c_str()) != 0) return 0.0;
      runs.push_back(Seconds(start));
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }();
  return median;
}

struct OpenBenchTable {
  PlatHeap heap = PlatHeapCreate(0x20000);
  DbfTable table;
  bool ok;
  OpenBenchTable() {
    SetEngineHeap(heap);
    ok = !OpenFailed(OpenTable(table, TablePath().c_str(), 1));
  }
  ~OpenBenchTable() {
    CloseTable(table);
    SetEngineHeap(nullptr);
    PlatHeapDestroy(heap);
  }
};

void Report(benchmark::State& state, const DbfTable& t, double seconds, int64_t passes) {
  uint64_t records = t.header.recordCount;
  uint64_t bytes = t.header.headerLength + records * t.header.recordLength;
  state.SetItemsProcessed(static_cast<int64_t>(records) * passes);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * passes);
  if (CatSeconds() > 0) state.counters["x_cat"] = seconds / static_cast<double>(passes) / CatSeconds();
}

void Sequential(benchmark::State& state, bool withText) {
  OpenBenchTable open;
  if (!open.ok) return state.SkipWithError(kNoTable);
  DbfTable& t = open.table;
  char text[kFieldTextSize];
  double seconds = 0;
  int64_t passes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    uint64_t length = 0;
    t.bufferedRecord = 0;  // start cold: record 1 is read again
    for (uint32_t n = 1; n <= t.header.recordCount; ++n) {
      if (ReadRecord(t, n) != kRecordOk) return state.SkipWithError("read failed");
      if (withText)
        for (t.currentField = t.firstField; t.currentField != nullptr; t.currentField = t.currentField->next)
          length += FieldText(t, text, true);
    }
    benchmark::DoNotOptimize(length);
    seconds += Seconds(start);
    ++passes;
  }
  Report(state, t, seconds, passes);
}

void BM_Cat(benchmark::State& state) {
  std::string command = "cat '" + TablePath() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("cat failed");
  OpenBenchTable open;
  if (open.ok) Report(state, open.table, CatSeconds() * static_cast<double>(state.iterations()),
                      static_cast<int64_t>(state.iterations()));
}

void BM_SequentialReadRecord(benchmark::State& state) { Sequential(state, false); }
void BM_SequentialFieldText(benchmark::State& state) { Sequential(state, true); }

void BM_RandomReadRecord(benchmark::State& state) {
  OpenBenchTable open;
  if (!open.ok) return state.SkipWithError(kNoTable);
  DbfTable& t = open.table;
  std::vector<uint32_t> order(t.header.recordCount);
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(12345));
  double seconds = 0;
  int64_t passes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (uint32_t n : order)
      if (ReadRecord(t, n) != kRecordOk) return state.SkipWithError("read failed");
    seconds += Seconds(start);
    ++passes;
  }
  Report(state, t, seconds, passes);
}

}  // namespace

BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialReadRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialFieldText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RandomReadRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
