// The text search on the 1,000,000-record benchmark table (warm cache),
// each subject timed against its yardstick in pairs, alternately (yardstick,
// then subject), the medians and their ratio printed:
//   1. a search that finds nothing, all columns, not case-sensitive
//      (the search job from record 1), against a plain C loop that reads the
//      same records and tests each one's bytes for the key, upper-cased
//      through a table;
//   2. marking every record that matches a key some records hold
//      (MarkMatches from record 1), against the same loop counting them;
//   3. a 60-character key of alternating runs and letters against the plain
//      30-letter key, both through the wildcard matcher over 1,000-character
//      texts.
//
//   [SEARCH_KEY=text] search_bench [pairs]   (table: TABULOR_BENCH_TABLE or
//                          the one the target bench_table writes)
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/search.h"
#include "screen/code_tables.h"
#include "commands/wildcard.h"
#include "engine/engine_heap.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/browser.h"
#include "shell/host_copy.h"

namespace {

constexpr int kWidth = 160, kHeight = 53;

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

// The host's upper-casing and a report box that returns at once.
void HOST_API AsciiStrupr(char* s) {
  for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}
int HOST_API NoMessage(intptr_t, uint32_t, const char*, const char* const*, int, int) { return 0; }

// The yardstick: the records' bytes, read with stdio in blocks of records,
// each record tested for the key (upper case) through an upper-casing table
// made with toupper, first byte first; answers the records that hold it.
uint32_t PlainLoop(const DbfTable& t, const char* path, const char* key) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  std::fseek(f, t.header.headerLength, SEEK_SET);
  unsigned char upper[256];
  for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(std::toupper(c));
  const size_t length = t.header.recordLength;
  const size_t k = std::strlen(key);
  const unsigned char* want = reinterpret_cast<const unsigned char*>(key);
  constexpr size_t kBlock = 4096;
  std::vector<unsigned char> block(length * kBlock);
  uint32_t hits = 0;
  for (uint32_t left = t.header.recordCount; left > 0;) {
    const size_t records = left < kBlock ? left : kBlock;
    if (std::fread(block.data(), length, records, f) != records) break;
    left -= static_cast<uint32_t>(records);
    for (size_t r = 0; r < records; ++r) {
      const unsigned char* record = block.data() + r * length;
      for (size_t i = 0; i + k <= length; ++i) {
        if (upper[record[i]] != want[0]) continue;
        size_t j = 1;
        while (j < k && upper[record[i + j]] == want[j]) ++j;
        if (j == k) {
          ++hits;
          break;
        }
      }
    }
  }
  std::fclose(f);
  return hits;
}

struct Bench {
  Browser* b = nullptr;
  bool ok = false;
  Bench() {
    runHeap = PlatHeapCreate(0x20000);
    SetEngineHeap(runHeap);
    b = NewBrowser();
    hostFunctions.LStrupr = AsciiStrupr;
    hostInfo.Message = NoMessage;
    std::snprintf(b->fileName, sizeof b->fileName, "%s", TablePath().c_str());
    if (OpenFailed(OpenTable(b->table, b->fileName, 1))) return;
    std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
    b->flags = ShowRecNum | SearchAllColumns;
    b->screenWidth = kWidth;
    if (!BuildColumns(*b)) return;
    UseScreenBlock(*b, NewScreenBlock(kWidth, kHeight), kWidth, kHeight);
    b->rowMap[0] = 1;
    b->search.maskChars[0] = '?';
    b->search.maskChars[1] = '%';
    DrawTitle(*b, kTitleAll);
    ok = RecordCount(*b) > 0;
  }
  ~Bench() {
    CloseTable(b->table);
    SetEngineHeap(nullptr);
    PlatHeapDestroy(runHeap);
  }
  void Search(const char* text) {
    std::snprintf(b->search.searchText, kTextMax, "%s", text);
    b->search.searchLength = static_cast<int16_t>(std::strlen(text));
    DrawTitle(*b, kTitleIndicator);  // prepares the key, as the dialog does
    b->rowMap[0] = 1;
    b->cursorRow = 0;
    b->currentColumn = ShownHead(*b);
  }
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Yardstick, typename Subject>
void Pairs(const char* what, int pairs, Yardstick yardstick, Subject subject) {
  std::vector<double> a, s;
  for (int i = 0; i < pairs; ++i) {
    auto start = std::chrono::steady_clock::now();
    yardstick();
    a.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    subject();
    s.push_back(Seconds(start));
  }
  std::sort(a.begin(), a.end());
  std::sort(s.begin(), s.end());
  const double ma = a[a.size() / 2], ms = s[s.size() / 2];
  std::printf("%-58s yardstick %8.1f ms  subject %8.1f ms  ratio %5.2f\n", what, ma * 1e3, ms * 1e3, ms / ma);
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  Bench bench;
  if (!bench.ok) {
    std::fprintf(stderr, "no usable benchmark table (build the target bench_table)\n");
    return 1;
  }
  Browser& b = *bench.b;
  const std::string path = TablePath();
  uint32_t loopHits = 0, searchHits = 0;

  // A key of letters no record holds; SEARCH_KEY chooses another (digits,
  // say, which the formatted fields' texts can hold, so that they are built).
  std::string key = std::getenv("SEARCH_KEY") ? std::getenv("SEARCH_KEY") : "qxzjw";
  std::string upperKey = key;
  AsciiStrupr(upperKey.data());
  bench.Search(key.c_str());
  Pairs("no match, all columns, not case-sensitive", pairs,
        [&] { loopHits = PlainLoop(b.table, path.c_str(), upperKey.c_str()); },
        [&] {
          SearchJob job;
          FillSearchJob(b, kSearchAll, job);
          FindNextMatch(b.table, MarksOf(b), job, nullptr);
          searchHits = job.foundRecord;
        });
  std::printf("  records found: loop %u, search %u\n", loopHits, searchHits);

  bench.Search("berg");
  EnsureMarkSet(b);
  Pairs("mark all, all columns, not case-sensitive", pairs,
        [&] { loopHits = PlainLoop(b.table, path.c_str(), "BERG"); },
        [&] {
          UnmarkAll(b);
          searchHits = MarkMatches(b, true);
        });
  std::printf("  records matched: loop %u, mark-all %u (marked %u)\n", loopHits, searchHits, b.markedCount);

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
  BuildUpperFold(b, fold);
  int plainFound = 0, runFound = 0;
  auto over = [&](const WildcardPattern& key, int* found) {
    *found = 0;
    for (int repeat = 0; repeat < 10; ++repeat)
      for (const std::string& text : texts) {
        int at = 0, length = 0;
        *found += FindWildcard(key, reinterpret_cast<const uint8_t*>(text.data()), 1000, 0, fold, false, &at, &length);
      }
  };
  Pairs("60-character key of runs vs the plain key, 1,000-char texts", pairs,
        [&] { over(plainKey, &plainFound); }, [&] { over(runKey, &runFound); });
  std::printf("  texts matched of 20000: plain %d, runs %d\n", plainFound, runFound);
  return 0;
}
