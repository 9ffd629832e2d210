// Undo of a replace run over the 1,000,000-record benchmark table (warm
// cache), timed against the replace itself in pairs: the unconfirmed replace
// of every blank in NAME by "_" (one match in every record), as Ctrl+F7 runs
// it with the run's journal noting each batch before it is written, then
// Ctrl+Z taking the whole run back. The medians and their ratio are printed,
// and every pair checks that the undo left the table byte for byte as it
// was. The table is copied beside the benchmark table first.
//
//   undo_bench [pairs]   (table: TABULOR_BENCH_TABLE or the one the target
//                        bench_table writes)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/replace.h"
#include "engine/engine_heap.h"
#include "engine/run_journal.h"
#include "screen/columns.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/browser.h"
#include "shell/host_copy.h"
#include "shell/undo_journal.h"

namespace {

constexpr int kWidth = 160, kHeight = 53;

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

int HOST_API NoMessage(intptr_t, uint32_t, const char*, const char* const*, int, int) { return 0; }

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string source = TablePath();
  const std::string path = source.substr(0, source.find_last_of('/') + 1) + "undo_bench.dbf";
  std::error_code error;
  std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "no usable benchmark table (build the target bench_table)\n");
    return 1;
  }
  const std::string original = Contents(path);

  runHeap = PlatHeapCreate(0x20000);
  SetEngineHeap(runHeap);
  Browser* b = NewBrowser();
  hostInfo.Message = NoMessage;
  std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
  if (OpenFailed(OpenTable(b->table, b->fileName, 0)) || !BuildColumns(*b)) return 1;
  std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
  b->screenWidth = kWidth;
  UseScreenBlock(*b, NewScreenBlock(kWidth, kHeight), kWidth, kHeight);
  b->rowMap[0] = 1;
  b->undoLimit = 1u << 22;  // 4 GB: the whole run stays undoable
  StartJournal(*b);
  if (b->journal == nullptr) return 1;

  std::vector<double> replaced, undone;
  bool identical = true;
  for (int i = 0; i < pairs; ++i) {
    SearchArea& s = b->search;
    std::strcpy(s.searchText, " ");
    std::strcpy(s.replaceText, "_");
    s.maskChars[0] = '?';
    s.maskChars[1] = '%';
    s.searchLength = 1;
    b->flags = ReplaceRunning;
    b->currentColumn = ShownHead(*b);
    DrawTitle(*b, kTitleIndicator);  // prepares the key, as the dialog does
    auto start = std::chrono::steady_clock::now();
    JournalBeginStep(*b->journal, kStepReplace);
    ReplaceAll(*b, kSearchAll, 0, 0);
    JournalEndStep(*b->journal);
    replaced.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    UndoReport report;
    const int code = UndoLast(*b->journal, false, {}, &report);
    undone.push_back(Seconds(start));
    FlushHeader(b->table);
    std::printf("  pair %d: replace %.0f ms, undo %.0f ms (%u records back, code %d)\n", i + 1, replaced.back() * 1e3,
                undone.back() * 1e3, report.records, code);
    identical = identical && code == kUndoDone && Contents(path) == original;
  }
  const double r = Median(replaced), u = Median(undone);
  std::printf("%-58s replace %8.1f ms  undo %8.1f ms  ratio %5.2f\n", "replace of every record's blank, then Ctrl+Z",
              r * 1e3, u * 1e3, u / r);
  std::printf("  the table after each undo: %s\n", identical ? "byte for byte as before" : "DIFFERENT");
  EndJournal(*b);
  CloseTable(b->table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(runHeap);
  std::filesystem::remove(path);
  return identical ? 0 : 1;
}
