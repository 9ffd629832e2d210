// The standard layout against the system's own, on the 1,000,000-record
// benchmark table (warm cache). Every figure is a pair timed in one run,
// alternately in one order and the other, and reported as medians:
//  1. open -> first screen: OpenTable (the table decides; this table makes
//     both readings fit, so the sample is read) and the first 50x10 grid,
//     against the same with the system's layout forced (no decision: the
//     open as it was before the standard layout existed);
//  2. the bytes the decision reads: every byte the open reads (the
//     process's rchar), minus those of the forced open;
//  3. a pass over every field's text (ReadRecord and FieldText of each
//     field) of the first 200,000 records, per byte of record, over a
//     standard copy of those records against the system table itself.
//
//   standard_bench          (table: TABULOR_BENCH_TABLE or the one target
//                           bench_table writes; the copy goes beside it)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/table_create.h"
#include "engine/table_layout.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/browser.h"

namespace {

constexpr int kPairs = 21;
constexpr uint32_t kPassRecords = 200000;
constexpr int kWidth = 160;
constexpr int kHeight = 53;

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times a and b in pairs, alternating which goes first; prints the medians
// of both and of the ratios a/b.
void Pairs(const char* what, const char* unit, double scale, const std::function<double()>& a,
           const std::function<double()>& b) {
  std::vector<double> as, bs, ratios;
  for (int i = 0; i < kPairs; ++i) {
    double x, y;
    if (i % 2 == 0) {
      x = a();
      y = b();
    } else {
      y = b();
      x = a();
    }
    as.push_back(x * scale);
    bs.push_back(y * scale);
    ratios.push_back(x / y);
  }
  std::printf("%s: %.3f %s against %.3f %s, median ratio %.3f\n", what, Median(as), unit, Median(bs), unit,
              Median(ratios));
}

// Open -> first screen as a run does it; answers the seconds.
double FirstScreen(uint8_t choice) {
  const double start = Now();
  runHeap = PlatHeapCreate(0x20000);
  SetEngineHeap(runHeap);
  Browser* b = NewBrowser();
  std::snprintf(b->fileName, sizeof b->fileName, "%s", TablePath().c_str());
  if (!OpenFailed(OpenTableAs(b->table, b->fileName, 1, choice))) {
    std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
    b->screenWidth = kWidth;
    if (BuildColumns(*b)) {
      UseScreenBlock(*b, NewScreenBlock(kWidth, kHeight), kWidth, kHeight);
      b->rowMap[0] = 1;
      DrawTitle(*b, kTitleAll);
      DrawGrid(*b);
    }
  }
  CloseTable(b->table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(runHeap);
  runHeap = nullptr;
  return Now() - start;
}

// ------------------------------------------------------ bytes read ----

// Bytes this process has read through system calls (Linux: rchar).
uint64_t ProcessBytesRead() {
  uint64_t value = 0;
  if (FILE* io = std::fopen("/proc/self/io", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, io))
      if (std::strncmp(line, "rchar:", 6) == 0) value = std::strtoull(line + 6, nullptr, 10);
    std::fclose(io);
  }
  return value;
}

uint64_t BytesOfOpen(uint8_t choice) {
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable t;
  const uint64_t before = ProcessBytesRead();
  OpenTableAs(t, TablePath().c_str(), 1, choice);
  const uint64_t bytes = ProcessBytesRead() - before;
  CloseTable(t);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return bytes;
}

// ------------------------------------------------ the standard copy ----

// The first kPassRecords records in the standard layout: C two bytes
// narrower (the same text), N of length 8 as digits, B a double number,
// everything else byte for byte.
bool WriteStandardCopy(const std::string& target) {
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable source, copy;
  bool ok = !OpenFailed(OpenTableAs(source, TablePath().c_str(), 1, kLayoutForceSystem));
  for (const FieldDesc* f = source.firstField; ok && f != nullptr; f = f->next) {
    FieldDesc field = *f;
    if (field.type == 'C') field.length = static_cast<uint16_t>(field.length - 2);
    ok = AddFieldCopy(copy, field, nullptr);
  }
  copy.layout = kLayoutStandard;
  ok = ok && CreateTable(copy, target.c_str(), 0x30, nullptr) == kCreateDone;
  char text[kFieldTextSize];
  for (uint32_t n = 1; ok && n <= kPassRecords && n <= source.header.recordCount; ++n) {
    ok = ReadRecord(source, n) == kRecordOk;
    copy.recordBuffer[0] = source.recordBuffer[0];
    FieldDesc* to = copy.firstField;
    for (FieldDesc* from = source.firstField; ok && from != nullptr; from = from->next, to = to->next) {
      source.currentField = from;
      copy.currentField = to;
      if (from->type == 'C' || from->type == 'N' || from->type == 'D' || from->type == 'L') {
        FieldEditText(source, text);
        ok = SetFieldText(copy, text) == kStoreDone;
      } else {
        std::memcpy(copy.recordBuffer + to->offset, source.recordBuffer + from->offset, to->length);
      }
    }
    ok = ok && AppendRecord(copy) == kRecordOk;
  }
  CloseTable(copy);
  CloseTable(source);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return ok;
}

// One pass over every field's text of the first kPassRecords records;
// answers seconds per byte of record.
double TextPass(const std::string& path) {
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  DbfTable t;
  double perByte = -1;
  if (!OpenFailed(OpenTable(t, path.c_str(), 1))) {
    char text[kFieldTextSize];
    uint64_t characters = 0;
    const uint32_t records = std::min(kPassRecords, t.header.recordCount);
    const double start = Now();
    for (uint32_t n = 1; n <= records; ++n) {
      if (ReadRecord(t, n) != kRecordOk) break;
      for (t.currentField = t.firstField; t.currentField != nullptr; t.currentField = t.currentField->next)
        characters += FieldText(t, text, true);
    }
    perByte = (Now() - start) / (static_cast<double>(records) * t.header.recordLength);
    if (characters == 0) perByte = -1;
  }
  CloseTable(t);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return perByte;
}

}  // namespace

int main() {
  if (FirstScreen(kLayoutAuto) <= 0) return 1;
  PlatHeap probe = PlatHeapCreate(0x20000);
  SetEngineHeap(probe);
  DbfTable t;
  const bool opened = !OpenFailed(OpenTable(t, TablePath().c_str(), 1));
  std::printf("table %s: %s, layout %s\n", TablePath().c_str(), opened ? "open" : "does not open",
              t.layout == kLayoutStandard ? "standard" : "system");
  CloseTable(t);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(probe);
  if (!opened) {
    std::fprintf(stderr, "build the target bench_table first\n");
    return 1;
  }

  Pairs("open -> first screen (decided / forced system)", "ms", 1e3, [] { return FirstScreen(kLayoutAuto); },
        [] { return FirstScreen(kLayoutForceSystem); });

  const uint64_t decided = BytesOfOpen(kLayoutAuto);
  const uint64_t forced = BytesOfOpen(kLayoutForceSystem);
  std::printf("bytes read by the open: %llu decided, %llu forced; the decision read %llu (limit %u)\n",
              static_cast<unsigned long long>(decided), static_cast<unsigned long long>(forced),
              static_cast<unsigned long long>(decided - forced), kLayoutSampleBytes);

  const std::string copy = TablePath() + ".standard.dbf";
  if (!WriteStandardCopy(copy)) {
    std::fprintf(stderr, "the standard copy cannot be written\n");
    return 1;
  }
  const std::string system = TablePath();
  Pairs("text pass per byte (standard / system)", "ns/byte", 1e9, [&] { return TextPass(copy); },
        [&] { return TextPass(system); });
  std::remove(copy.c_str());
  return 0;
}
