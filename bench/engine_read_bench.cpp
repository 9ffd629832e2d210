// Reading the 1,000,000-record benchmark table (warm cache): a sequential
// ReadRecord pass with and without FieldText of every field, and ReadRecord
// in random order. The yardstick is a plain read() loop over the same file in
// this process, timed in pairs with the pass (each pair alternately in one
// order and the other), so that both see the same machine load. Each
// benchmark reports the medians of both (pass_ms, read_ms) and the median of
// the pairs' ratios (x_read); its Time column is the pass alone.
//
//   engine_read_bench [benchmark flags]      (table: TABULOR_BENCH_TABLE or
//                                            the one target bench_table writes)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"

namespace {

constexpr const char* kNoTable = "the benchmark table does not open (build the target bench_table)";
constexpr int kPairs = 11;

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The yardstick: the whole file through read() in 128 KiB pieces, as cat
// reads it; answers the seconds, or a negative number when it fails.
double ReadLoopSeconds(const std::string& path) {
  static std::vector<char> buffer(128 * 1024);
  auto start = std::chrono::steady_clock::now();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  uint64_t total = 0;
  ssize_t got;
  while ((got = read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<uint64_t>(got);
  close(fd);
  benchmark::DoNotOptimize(total);
  return got == 0 ? Seconds(start) : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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

// Times pass (one whole pass, answering false on a failed read) in pairs
// with the yardstick and reports both.
void Paired(benchmark::State& state, const DbfTable& t, const std::function<bool()>& pass) {
  const std::string path = TablePath();
  std::vector<double> passes, reads, ratios;
  for (auto _ : state) {
    double read = 0, seconds = 0;
    bool passFirst = passes.size() % 2 == 1;
    if (!passFirst) read = ReadLoopSeconds(path);
    auto start = std::chrono::steady_clock::now();
    if (!pass()) return state.SkipWithError("read failed");
    seconds = Seconds(start);
    if (passFirst) read = ReadLoopSeconds(path);
    if (read <= 0) return state.SkipWithError("the read loop failed");
    state.SetIterationTime(seconds);
    passes.push_back(seconds);
    reads.push_back(read);
    ratios.push_back(seconds / read);
  }
  uint64_t records = t.header.recordCount;
  uint64_t bytes = t.header.headerLength + records * t.header.recordLength;
  state.SetItemsProcessed(static_cast<int64_t>(records) * state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["pass_ms"] = Median(passes) * 1000;
  state.counters["read_ms"] = Median(reads) * 1000;
  state.counters["x_read"] = Median(ratios);
}

void Sequential(benchmark::State& state, bool withText) {
  OpenBenchTable open;
  if (!open.ok) return state.SkipWithError(kNoTable);
  DbfTable& t = open.table;
  char text[kFieldTextSize];
  Paired(state, t, [&] {
    uint64_t length = 0;
    t.bufferedRecord = 0;  // start cold: record 1 is read again
    for (uint32_t n = 1; n <= t.header.recordCount; ++n) {
      if (ReadRecord(t, n) != kRecordOk) return false;
      if (withText)
        for (t.currentField = t.firstField; t.currentField != nullptr; t.currentField = t.currentField->next)
          length += FieldText(t, text, true);
    }
    benchmark::DoNotOptimize(length);
    return true;
  });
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
  Paired(state, t, [&] {
    for (uint32_t n : order)
      if (ReadRecord(t, n) != kRecordOk) return false;
    return true;
  });
}

}  // namespace

BENCHMARK(BM_SequentialReadRecord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK(BM_SequentialFieldText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK(BM_RandomReadRecord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK_MAIN();
