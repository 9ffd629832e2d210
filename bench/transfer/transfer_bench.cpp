// Pack and column totals on the 1,000,000-record benchmark table (warm
// cache), each timed against its yardstick in alternating pairs within one
// run; the medians and their ratio are printed.
//   pack (Ctrl+F2, 2 % of the records deleted)  vs  a copy of the same file
//        through the same file layer, flushed to the disk like the pack's
//        temporary file (and, for reference, the copy without the flush)
//   totals (F6, every record marked, every numeric column)  vs  a sequential
//        ReadRecord pass with FieldText of every field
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
  std::vector<double> packs, copies, plainCopies, totals, texts;
  for (int i = 0; i < pairs && ok; ++i) {
    CloseTable(b->table);
    ok = CopyFile(deleted, work, false) && OpenBrowser(*b, work, 0);  // untimed: a fresh table to pack
    auto pack = [&] {
      return PackTable(*b) == kCommandChanged && RecordCount(*b) == 980000;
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
    auto text = [&] {
      DbfTable& t = b->table;
      char out[kFieldTextSize];
      uint64_t length = 0;
      t.bufferedRecord = 0;
      for (uint32_t n = 1; n <= t.header.recordCount; ++n) {
        if (ReadRecord(t, n) != kRecordOk) return false;
        for (t.currentField = t.firstField; t.currentField; t.currentField = t.currentField->next)
          length += FieldText(t, out, true);
      }
      return length > 0;
    };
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
  std::printf("totals %7.1f ms   FieldText  %8.1f ms   ratio %.2f\n", Median(totals) * 1e3, Median(texts) * 1e3,
              Median(totals) / Median(texts));
  return 0;
}
