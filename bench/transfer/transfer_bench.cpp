// Pack and column totals on the 1,000,000-record benchmark table (warm
// cache), each timed against its yardstick in alternating pairs within one
// run; the medians and their ratio are printed.
//   pack (Ctrl+F2, 2 % of the records deleted)  vs  a copy of the same file
//        through the same file layer, flushed to the disk like the pack's
//        temporary file (and, for reference, the copy without the flush)
//   totals (F6, every record marked, every numeric column)  vs  a strtod
//        loop: the table read in 1 MiB blocks, every N and F value copied out
//        and read by strtod, the binary numbers (I, Y, B, the system's N of
//        length 8) loaded, everything summed
// The commands run as the keys run them; the host's boxes answer at once
// (the question with its first button) and draw nothing.
//
//   transfer_bench [pairs]   (table: TABULOR_BENCH_TABLE or the one target
//                            bench_table writes)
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
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/screen_buffer.h"
#include "shell/browser.h"
#include "shell/host_copy.h"
#include "transfer/pack.h"
#include "transfer/totals.h"

namespace {

constexpr uint32_t kDeletedEvery = 50;  // 2 %
constexpr uint32_t kCopyBlock = 1 << 20;

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

std::string Beside(const std::string& name) {
  const std::string table = TablePath();
  return table.substr(0, table.find_last_of('/') + 1) + name;
}

// The host as the benchmark needs it: every box answers its first button.
const char* HOST_API NoText(intptr_t, int) { return ""; }
int HOST_API FirstButton(intptr_t, uint32_t, const char*, const char* const*, int, int) { return 0; }
int HOST_API NoChoice(intptr_t, int, int, int, uint32_t, const char*, const char*, const char*, const int*, int*,
                      const FarMenuItem*, int) {
  return -1;
}
void HOST_API NoDrawing(int, int, int, const char*) {}

bool CopyFile(const std::string& from, const std::string& to, bool flush) {
  PlatFile in = PlatFileOpen(from.c_str(), kFileRead | kShareRead | kSequentialScan);
  PlatFile out = PlatFileOpen(to.c_str(), kFileWrite | kCreateAlways | kSequentialScan);
  static std::vector<uint8_t> block(kCopyBlock);
  bool ok = in != kNoFile && out != kNoFile;
  for (uint32_t got = 1, put = 0; ok && got != 0;) {
    ok = PlatFileRead(in, block.data(), kCopyBlock, &got) && (got == 0 || PlatFileWrite(out, block.data(), got, &put));
    ok = ok && (got == 0 || put == got);
  }
  if (ok && flush) ok = PlatFileFlush(out);
  PlatFileClose(in);
  PlatFileClose(out);
  return ok;
}

// The table with every 50th record flagged deleted, written once.
bool MakeDeletedCopy(const std::string& path) {
  if (!CopyFile(TablePath(), path, false)) return false;
  DbfTable t{};
  if (OpenFailed(OpenTable(t, path.c_str(), 0))) return false;
  bool ok = true;
  for (uint32_t n = kDeletedEvery; ok && n <= t.header.recordCount; n += kDeletedEvery) {
    ok = ReadRecord(t, n) == kRecordOk;
    t.recordBuffer[0] = '*';
    ok = ok && WriteRecord(t) == kRecordOk;
  }
  CloseTable(t);
  return ok;
}

// A browse state on path, as a run has it.
bool OpenBrowser(Browser& b, const std::string& path, uint8_t readOnly) {
  CloseTable(b.table);
  std::snprintf(b.fileName, sizeof b.fileName, "%s", path.c_str());
  if (OpenFailed(OpenTable(b.table, b.fileName, readOnly))) return false;
  if (!b.columns && !BuildColumns(b)) return false;
  if (!b.screen) UseScreenBlock(b, NewScreenBlock(80, 25), 80, 25);
  b.rowMap[0] = 1;
  b.cursorRow = 0;
  return b.screen != nullptr;
}

double Seconds(const std::function<bool()>& run, bool* ok) {
  const auto start = std::chrono::steady_clock::now();
  *ok = run() && *ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pair: the yardstick and the subject, in an order that alternates from
// pair to pair.
void TimePair(int pair, const std::function<bool()>& yardstick, const std::function<bool()>& subject,
              std::vector<double>& yardstickTimes, std::vector<double>& subjectTimes, bool* ok) {
  if (pair % 2 == 0) {
    yardstickTimes.push_back(Seconds(yardstick, ok));
    subjectTimes.push_back(Seconds(subject, ok));
  } else {
    subjectTimes.push_back(Seconds(subject, ok));
    yardstickTimes.push_back(Seconds(yardstick, ok));
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The yardstick of the totals: one pass over the file's bytes in 1 MiB
// blocks, every numeric field of every record summed (N and F through strtod
// of the value copied out, the binary forms loaded). The field list is the
// open table's, which only lends the offsets and forms.
bool StrtodLoop(const DbfTable& table, const std::string& path) {
  struct Numeric {
    uint32_t offset, length;
    FieldForm form;
  };
  std::vector<Numeric> fields;
  for (const FieldDesc* f = table.firstField; f; f = f->next)
    if (IsNumberForm(f->form)) fields.push_back({f->offset, f->length, f->form});
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  const uint32_t recordLength = table.header.recordLength;
  std::vector<uint8_t> block((kCopyBlock / recordLength) * recordLength);
  std::vector<double> sums(fields.size());
  std::fseek(in, table.header.headerLength, SEEK_SET);
  uint64_t left = table.header.recordCount;
  while (left > 0) {
    const size_t want = std::min<uint64_t>(left, block.size() / recordLength);
    const size_t got = std::fread(block.data(), recordLength, want, in);
    if (got == 0) break;
    left -= got;
    for (size_t r = 0; r < got; ++r) {
      const uint8_t* record = block.data() + r * recordLength;
      for (size_t i = 0; i < fields.size(); ++i) {
        const uint8_t* p = record + fields[i].offset;
        int64_t v = 0;
        double d = 0;
        switch (fields[i].form) {
          case kFormNumberText: {
            char text[256];
            std::memcpy(text, p, fields[i].length);
            text[fields[i].length] = 0;
            sums[i] += std::strtod(text, nullptr);
            break;
          }
          case kFormInt32: sums[i] += static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24); break;
          case kFormDouble: case kFormDoubleTime: std::memcpy(&d, p, 8); sums[i] += d; break;
          default: std::memcpy(&v, p, 8); sums[i] += static_cast<double>(v); break;
        }
      }
    }
  }
  std::fclose(in);
  static volatile double sink;
  for (const double sum : sums) sink = sink + sum;
  return left == 0 && !sums.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 7;
  runHeap = PlatHeapCreate(0x20000);
  SetEngineHeap(runHeap);
  hostInfo.GetMsg = NoText;
  hostInfo.Message = FirstButton;
  hostInfo.Menu = NoChoice;
  hostInfo.Text = NoDrawing;
  Browser* b = NewBrowser();
  std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
  b->screenWidth = 80;
  b->bottomRow = 24;

  const std::string deleted = Beside("deleted2.dbf"), work = Beside("pack-work.dbf"), copy = Beside("copy.dbf");
  if (!MakeDeletedCopy(deleted)) {
    std::fprintf(stderr, "the benchmark table does not open (build the target bench_table)\n");
    return 1;
  }
  bool ok = true;
  uint32_t kept = 0;
  {
    DbfTable t{};
    ok = !OpenFailed(OpenTable(t, TablePath().c_str(), 1));
    kept = t.header.recordCount - t.header.recordCount / kDeletedEvery;
    CloseTable(t);
  }
  std::vector<double> packs, copies, plainCopies, totals, texts;
  for (int i = 0; i < pairs && ok; ++i) {
    CloseTable(b->table);
    ok = CopyFile(deleted, work, false) && OpenBrowser(*b, work, 0);  // untimed: a fresh table to pack
    auto pack = [&] {
      return PackTable(*b) == kCommandChanged && RecordCount(*b) == kept;
    };
    auto syncedCopy = [&] { return CopyFile(deleted, copy, true); };
    auto plainCopy = [&] { return CopyFile(deleted, copy, false); };
    TimePair(i, syncedCopy, pack, copies, packs, &ok);
    plainCopies.push_back(Seconds(plainCopy, &ok));
  }
  CloseTable(b->table);
  ok = ok && OpenBrowser(*b, TablePath(), 1);
  MarkAll(*b);
  for (int i = 0; i < pairs && ok; ++i) {
    auto sum = [&] {
      ColumnTotals(*b);
      return true;
    };
    auto text = [&] { return StrtodLoop(b->table, TablePath()); };
    TimePair(i, text, sum, texts, totals, &ok);
  }
  CloseTable(b->table);
  PlatFileDelete(work.c_str());
  PlatFileDelete(copy.c_str());
  PlatFileDelete(deleted.c_str());
  if (!ok) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("pairs: %d\n", pairs);
  std::printf("pack  %8.1f ms   copy+flush %8.1f ms   ratio %.2f   (copy without flush %.1f ms, ratio %.2f)\n",
              Median(packs) * 1e3, Median(copies) * 1e3, Median(packs) / Median(copies), Median(plainCopies) * 1e3,
              Median(packs) / Median(plainCopies));
  std::printf("totals %7.1f ms   strtod loop %7.1f ms   ratio %.2f\n", Median(totals) * 1e3, Median(texts) * 1e3,
              Median(totals) / Median(texts));
  return 0;
}
