// The text search (F7 over all columns, not case-sensitive, dates through
// the default view mask) on benchmark tables in the page cache, each subject
// timed against its yardstick alternately in the same run (the first of each
// pair switching), medians and their ratio:
//   1. Find of a key no record holds, from record 1, as F7 runs it (with the
//      progress meter, drawn nowhere);
//   2. Mark all of a key about a fifth of the records hold;
//   3. Find of a date as the grid shows it ("29/02", which no record holds);
// each against the plain loop: the table read in 1 MiB blocks, each record's
// bytes searched for the key, not case-sensitive (a memmem of its own, the
// first byte found with memchr in both cases); then the peak resident memory
// of each in a process of its own. A last row times a 60-character key of
// runs and letters against the plain 30-letter key through the wildcard
// matcher over 1,000-character texts.
//
//   search_bench [--pairs N] [--10m] [TABLE...]
//        (tables: the standard 1,000,000-record table of the target
//        search_tables and the system one of bench_table; --10m adds the
//        10,000,000-record one of the target search_table_10m)
//   search_bench --single find|mark|date|loop TABLE   (one run; for the peak)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commands/search.h"
#include "commands/wildcard.h"
#include "engine/date_text.h"
#include "engine/engine_heap.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/progress_meter.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/browser.h"
#include "shell/host_copy.h"

namespace {

constexpr int kWidth = 160, kHeight = 53;
constexpr const char* kNoMatchKey = "qxzjw";
constexpr const char* kMarkKey = "berg";
constexpr const char* kDateKey = "29/02";

// The host's upper-casing, a report box that returns at once, and a console
// drawn nowhere.
void HOST_API AsciiStrupr(char* s) {
  for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}
int HOST_API NoMessage(intptr_t, uint32_t, const char*, const char* const*, int, int) { return 0; }
void HOST_API NoDrawing(int, int, int, const char*) {}

// The yardstick's search: the first place of the key (upper case) in the
// bytes, not case-sensitive; candidates for its first byte found by memchr
// in either case, the rest compared through an upper-casing table.
bool HoldsKey(const unsigned char* bytes, size_t n, const unsigned char* key, size_t k, const unsigned char* upper) {
  if (k > n) return false;
  const unsigned char cases[2] = {key[0], static_cast<unsigned char>(std::tolower(key[0]))};
  const unsigned char* end = bytes + (n - k) + 1;  // past the last place the key can begin
  for (int c = 0; c < (cases[0] == cases[1] ? 1 : 2); ++c)
    for (const unsigned char* p = bytes; (p = static_cast<const unsigned char*>(std::memchr(p, cases[c], end - p)));
         ++p) {
      size_t j = 1;
      while (j < k && upper[p[j]] == key[j]) ++j;
      if (j == k) return true;
    }
  return false;
}

// The plain loop: the records read in blocks of whole records of about
// 1 MiB, each searched; answers the records that hold the key.
uint32_t PlainLoop(const char* path, uint32_t headerLength, uint32_t recordLength, uint32_t records,
                   const char* key) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return 0;
  unsigned char upper[256];
  for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(std::toupper(c));
  std::string wanted = key;
  AsciiStrupr(wanted.data());
  const auto* k = reinterpret_cast<const unsigned char*>(wanted.data());
  const size_t perBlock = (size_t{1} << 20) / recordLength;
  std::vector<unsigned char> block(perBlock * recordLength);
  uint32_t hits = 0;
  off_t offset = headerLength;
  for (uint32_t left = records; left > 0;) {
    const size_t count = left < perBlock ? left : perBlock;
    const ssize_t got = pread(fd, block.data(), count * recordLength, offset);
    if (got != static_cast<ssize_t>(count * recordLength)) break;
    offset += got;
    left -= static_cast<uint32_t>(count);
    for (size_t r = 0; r < count; ++r)
      hits += HoldsKey(block.data() + r * recordLength, recordLength, k, wanted.size(), upper);
  }
  close(fd);
  return hits;
}

struct Bench {
  Browser* b = nullptr;
  std::string path;
  uint8_t dateMask[kCompiledMaskSize];
  explicit Bench(const std::string& table) : path(table) {
    runHeap = PlatHeapCreate(0x20000);
    SetEngineHeap(runHeap);
    b = NewBrowser();
    browser = b;
    std::snprintf(b->fileName, sizeof b->fileName, "%s", table.c_str());
    if (OpenFailed(OpenTable(b->table, b->fileName, 1))) Fail();
    // The view mask of a first use, as the settings compile it.
    b->table.dateMask = CompileMask("dd/mm/yyyy", dateMask);
    std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
    b->flags = ShowRecNum | SearchAllColumns;
    b->screenWidth = kWidth;
    b->bottomRow = kHeight - 1;
    if (!BuildColumns(*b)) Fail();
    UseScreenBlock(*b, NewScreenBlock(kWidth, kHeight), kWidth, kHeight);
    b->search.maskChars[0] = '?';
    b->search.maskChars[1] = '%';
    DrawTitle(*b, kTitleAll);
    if (RecordCount(*b) == 0) Fail();
  }
  ~Bench() {
    CloseTable(b->table);
    SetEngineHeap(nullptr);
    PlatHeapDestroy(runHeap);
  }
  [[noreturn]] void Fail() {
    std::fprintf(stderr, "%s: no usable benchmark table (build the targets search_tables and bench_table)\n",
                 path.c_str());
    std::exit(1);
  }
  // The key as the dialog takes it, the cursor on record 1, first column.
  void Key(const char* text) {
    std::snprintf(b->search.searchText, kTextMax, "%s", text);
    b->search.searchLength = static_cast<int16_t>(std::strlen(text));
    DrawTitle(*b, kTitleIndicator);  // prepares the key, as the dialog does
    b->rowMap[0] = 1;
    b->cursorRow = 0;
    b->currentColumn = ShownHead(*b);
  }
  // F7 Find from the cursor record; answers the record found (0: none).
  uint32_t Find(const char* text) {
    Key(text);
    SearchJob job;
    FillSearchJob(*b, kSearchAll, job);
    job.fromCursor = true;
    const JobProgress progress = ScreenJobProgress(*b);
    FindNextMatch(b->table, MarksOf(*b), job, &progress);
    return job.foundRecord;
  }
  // F7 Mark all; answers the records marked.
  uint32_t Mark(const char* text) {
    Key(text);
    EnsureMarkSet(*b);
    UnmarkAll(*b);
    return MarkMatches(*b, true);
  }
  uint32_t Loop(const char* text) {
    const DbfHeader& h = b->table.header;
    return PlainLoop(path.c_str(), h.headerLength, h.recordLength, h.recordCount, text);
  }
};

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Pairs(const char* what, int pairs, const std::function<void()>& yardstick, const std::function<void()>& subject) {
  std::vector<double> y, s;
  for (int i = 0; i < pairs; ++i) {
    if (i % 2 == 0) {
      y.push_back(Seconds(yardstick));
      s.push_back(Seconds(subject));
    } else {
      s.push_back(Seconds(subject));
      y.push_back(Seconds(yardstick));
    }
  }
  std::printf("  %-40s yardstick %8.1f ms  subject %8.1f ms  ratio %5.2f\n", what, Median(y) * 1e3,
              Median(s) * 1e3, Median(s) / Median(y));
}

// VmHWM of this process, KiB.
long OwnPeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The peak of one run in a process of its own, MiB, as it reads its own
// high-water mark.
double ChildPeakMiB(const char* self, const char* what, const std::string& table) {
  const std::string command = std::string("'") + self + "' --single " + what + " '" + table + "'";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return -1;
  long kib = -1;
  if (std::fscanf(child, "peak %ld", &kib) != 1) kib = -1;
  return pclose(child) == 0 ? kib / 1024.0 : -1;
}

int Single(const std::string& what, const std::string& table) {
  if (what == "loop") {
    // The loop needs only the header's three numbers.
    uint8_t header[12] = {};
    if (FILE* f = std::fopen(table.c_str(), "rb")) {
      if (std::fread(header, 1, sizeof header, f) != sizeof header) header[0] = 0;
      std::fclose(f);
    }
    const uint32_t count = header[4] | header[5] << 8 | header[6] << 16 | static_cast<uint32_t>(header[7]) << 24;
    PlainLoop(table.c_str(), header[8] | header[9] << 8, header[10] | header[11] << 8, count, kNoMatchKey);
  } else {
    Bench bench(table);
    if (what == "find") bench.Find(kNoMatchKey);
    else if (what == "mark") bench.Mark(kMarkKey);
    else bench.Find(kDateKey);
  }
  std::printf("peak %ld\n", OwnPeakKiB());
  return 0;
}

void WildcardRow(int pairs) {
  // 1,000-character texts of random letters; the plain key and the key of
  // runs between the same letters.
  std::mt19937 random(7);
  std::vector<std::string> texts(2000, std::string(1000, ' '));
  for (std::string& text : texts)
    for (char& c : text) c = static_cast<char>('A' + random() % 26);
  std::string plain, runs;
  for (int i = 0; i < 30; ++i) {
    plain += static_cast<char>('A' + (i * 7) % 26);
    runs += '%';
    runs += plain.back();
  }
  WildcardPattern plainKey, runKey;
  CompileWildcard(plain.c_str(), static_cast<int>(plain.size()), '?', '%', &plainKey);
  CompileWildcard(runs.c_str(), static_cast<int>(runs.size()), '?', '%', &runKey);
  uint8_t fold[256];
  for (int c = 0; c < 256; ++c) fold[c] = static_cast<uint8_t>(std::toupper(c));
  int plainFound = 0, runFound = 0;
  auto over = [&](const WildcardPattern& key, int* found) {
    *found = 0;
    for (int repeat = 0; repeat < 10; ++repeat)
      for (const std::string& text : texts) {
        int at = 0, length = 0;
        *found += FindWildcard(key, reinterpret_cast<const uint8_t*>(text.data()), 1000, 0, fold, false, &at, &length);
      }
  };
  std::printf("wildcards\n");
  Pairs("60-char key of runs vs the plain key", pairs, [&] { over(plainKey, &plainFound); },
        [&] { over(runKey, &runFound); });
  std::printf("    texts matched of 20000: plain %d, runs %d\n", plainFound, runFound);
}

}  // namespace

int main(int argc, char** argv) {
  hostFunctions.LStrupr = AsciiStrupr;
  hostInfo.Message = NoMessage;
  hostInfo.Text = NoDrawing;
  if (argc == 4 && std::strcmp(argv[1], "--single") == 0) return Single(argv[2], argv[3]);
  int pairs = 7;
  std::vector<std::string> tables;
  bool large = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc) pairs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--10m")) large = true;
    else tables.push_back(argv[i]);
  }
  if (tables.empty()) tables = {SEARCH_BENCH_STANDARD_1M, TABULOR_BENCH_DEFAULT_TABLE};
  if (large) tables.push_back(SEARCH_BENCH_STANDARD_10M);
  for (const std::string& table : tables) {
    Bench bench(table);
    std::printf("%s: %u records of %u bytes, %s layout\n", table.c_str(), RecordCount(*bench.b),
                bench.b->table.header.recordLength, bench.b->table.layout == kLayoutStandard ? "standard" : "system");
    uint32_t loopHits = 0, found = 0;
    Pairs("find, no match", pairs, [&] { loopHits = bench.Loop(kNoMatchKey); },
          [&] { found = bench.Find(kNoMatchKey); });
    std::printf("    records holding it: loop %u, found at record %u\n", loopHits, found);
    Pairs("mark all", pairs, [&] { loopHits = bench.Loop(kMarkKey); }, [&] { found = bench.Mark(kMarkKey); });
    std::printf("    records holding it: loop %u, marked %u\n", loopHits, found);
    Pairs("find a date as shown, no match", pairs, [&] { loopHits = bench.Loop(kDateKey); },
          [&] { found = bench.Find(kDateKey); });
    std::printf("    records holding it: loop %u, found at record %u\n", loopHits, found);
    std::printf("    peak MiB: loop %.1f, find %.1f, mark all %.1f, date %.1f\n",
                ChildPeakMiB(argv[0], "loop", table), ChildPeakMiB(argv[0], "find", table),
                ChildPeakMiB(argv[0], "mark", table), ChildPeakMiB(argv[0], "date", table));
  }
  WildcardRow(pairs);
  return 0;
}
