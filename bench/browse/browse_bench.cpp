// The browse screen on the 1,000,000-record benchmark table (warm cache):
// drawing a full grid of 50 rows by 10 columns at the start, the middle and
// the end of the table, a page down that scrolls, the jump to the last record
// (Ctrl+PgDn), and a cursor move inside the window; then the same in the
// order of a tag of NAME (a .CDX beside the table, written on the first run),
// and a seek typed there. Each measures the plug-in's own work for the key:
// the movement routine and the redraw into the ScreenBuffer (the host's
// repaint is not part of it).
//
//   browse_bench [benchmark flags]   (table: TABULOR_BENCH_TABLE or the one
//                                    target bench_table writes; a table of
//                                    10,000,000 records: tabulor-gen big)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "engine/engine_heap.h"
#include "engine/index_build.h"
#include "engine/index_keys.h"
#include "run/redraw.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/index_order.h"
#include "screen/rows.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/browse_indexes.h"
#include "shell/browser.h"

namespace {

// 50 grid rows (53 lines) and room for all 10 columns with record numbers.
constexpr int kWidth = 160;
constexpr int kHeight = 53;

constexpr const char* kNoTable = "no usable benchmark table (build the target bench_table)";

std::string TablePath() {
  const char* path = std::getenv("TABULOR_BENCH_TABLE");
  return path != nullptr ? path : TABULOR_BENCH_DEFAULT_TABLE;
}

// One browse screen over the benchmark table, as a run sets it up.
struct BenchScreen {
  Browser* b = nullptr;
  bool ok = false;

  BenchScreen() {
    runHeap = PlatHeapCreate(0x20000);
    SetEngineHeap(runHeap);
    b = NewBrowser();
    std::snprintf(b->fileName, sizeof b->fileName, "%s", TablePath().c_str());
    if (OpenFailed(OpenTable(b->table, b->fileName, 1))) return;
    std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
    b->flags = ShowRecNum;
    b->screenWidth = kWidth;
    if (!BuildColumns(*b)) return;
    UseScreenBlock(*b, NewScreenBlock(kWidth, kHeight), kWidth, kHeight);
    b->rowMap[0] = 1;
    DrawTitle(*b, kTitleAll);
    DrawGrid(*b);
    ok = b->lastRow == 49 && b->lastVisible && !b->lastVisible->next && b->rightOverflow == 0;
  }
  ~BenchScreen() {
    CloseBrowseIndexes(*b);
    CloseTable(b->table);
    SetEngineHeap(nullptr);
    PlatHeapDestroy(runHeap);
    runHeap = nullptr;
  }
  uint32_t Records() const { return RecordCount(*b); }
};

BenchScreen& Screen() {
  static BenchScreen screen;
  return screen;
}

// Where a window starts: 0 start, 1 middle, 2 end.
uint32_t TopAt(const BenchScreen& s, int64_t where) {
  return where == 0 ? 1 : where == 1 ? s.Records() / 2 : s.Records() - 49;
}

void Label(benchmark::State& state, int64_t where) {
  state.SetLabel(where == 0 ? "start" : where == 1 ? "middle" : "end");
}

void BM_DrawGrid(benchmark::State& state) {
  BenchScreen& s = Screen();
  if (!s.ok) return state.SkipWithError(kNoTable);
  const uint32_t top = TopAt(s, state.range(0));
  for (auto _ : state) {
    s.b->rowMap[0] = top;
    DrawGrid(*s.b);
    benchmark::DoNotOptimize(s.b->screen[kWidth * 2].Char);
  }
  Label(state, state.range(0));
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_DrawGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// PgDn with the cursor on the last row: the window scrolls a page less one
// row and the grid is drawn again (at the end nothing moves).
void BM_PageDown(benchmark::State& state) {
  BenchScreen& s = Screen();
  if (!s.ok) return state.SkipWithError(kNoTable);
  const uint32_t top = TopAt(s, state.range(0));
  for (auto _ : state) {
    s.b->rowMap[0] = top;
    s.b->rowMap[49] = top + 49;  // the window as the last redraw left it
    s.b->cursorRow = s.b->lastRow = 49;
    DrawLevel(*s.b, MoveDown(*s.b, static_cast<uint16_t>(s.b->bottomRow - 3)));
  }
  Label(state, state.range(0));
}
BENCHMARK(BM_PageDown)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Ctrl+PgDn: to the last record from a window at the start, middle or end.
void BM_LastRecord(benchmark::State& state) {
  BenchScreen& s = Screen();
  if (!s.ok) return state.SkipWithError(kNoTable);
  const uint32_t top = TopAt(s, state.range(0));
  for (auto _ : state) {
    s.b->rowMap[0] = top;
    s.b->cursorRow = 0;
    s.b->lastRow = 49;
    DrawLevel(*s.b, GoLastRecord(*s.b));
  }
  Label(state, state.range(0));
}
BENCHMARK(BM_LastRecord)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Down inside the window: attributes of two rows and two title numbers.
void BM_CursorDownInsideWindow(benchmark::State& state) {
  BenchScreen& s = Screen();
  if (!s.ok) return state.SkipWithError(kNoTable);
  s.b->rowMap[0] = 1;
  DrawGrid(*s.b);
  for (auto _ : state) {
    s.b->cursorRow = 10;
    DrawLevel(*s.b, MoveDown(*s.b, 1));
  }
}
BENCHMARK(BM_CursorDownInsideWindow)->Unit(benchmark::kNanosecond);

// The screen in the order of a tag of NAME: the index file beside the table
// (written when it is not there yet), opened as a run opens a file it keeps.
struct OrderScreen {
  BenchScreen& s = Screen();
  bool ok = false;
  uint32_t tops[3] = {};  // the first entry, one at "M", the top of the last window

  OrderScreen() {
    if (!s.ok) return;
    const std::filesystem::path table(TablePath());
    const std::string index = (table.parent_path() / (table.stem().string() + "_name.cdx")).string();
    const IndexTagSpec tag = {"NAME", "NAME", nullptr, 0, 0, 0};
    if (!std::filesystem::exists(index) &&
        BuildIndexFile(index.c_str(), kIndexCdx, s.b->table, "T", &tag, 1, 0) != kIndexOk)
      return;
    auto* x = new (RunAlloc(sizeof(BrowseIndexes))) BrowseIndexes{};
    if (OpenIndexFile(x->set.files[0], index.c_str(), s.b->table, "T", 1) != kIndexOk) return;
    x->set.count = 1;
    s.b->indexes = x;
    if (!SelectIndexOrder(*s.b, 0, 0)) return;
    IndexCursor& c = x->cursor;
    uint8_t key[kIndexKeyMax];
    if (IndexFirst(&c) != kIndexOk) return;
    tops[0] = c.recno;
    if (!IndexKeyFromText(x->set.files[0], x->set.files[0].tags[0], "M", key) || IndexSeek(&c, key) != kIndexOk) return;
    tops[1] = c.recno;
    s.b->rowMap[0] = tops[0];
    s.b->cursorRow = 0;
    GoLastRecord(*s.b);
    tops[2] = s.b->rowMap[0];
    DrawGrid(*s.b);
    ok = s.b->lastRow == 49;
  }
};

OrderScreen& Ordered() {
  static OrderScreen screen;
  return screen;
}

constexpr const char* kNoOrder = "no tag order over the benchmark table";

void BM_OrderDrawGrid(benchmark::State& state) {
  OrderScreen& o = Ordered();
  if (!o.ok) return state.SkipWithError(kNoOrder);
  for (auto _ : state) {
    o.s.b->rowMap[0] = o.tops[state.range(0)];
    DrawGrid(*o.s.b);
    benchmark::DoNotOptimize(o.s.b->screen[kWidth * 2].Char);
  }
  Label(state, state.range(0));
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_OrderDrawGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// PgDn from the last row in the order: the window a page on, drawn.
void BM_OrderPageDown(benchmark::State& state) {
  OrderScreen& o = Ordered();
  if (!o.ok) return state.SkipWithError(kNoOrder);
  Browser& b = *o.s.b;
  b.rowMap[0] = o.tops[state.range(0)];
  DrawGrid(b);
  uint32_t window[50];
  std::memcpy(window, b.rowMap, sizeof window);
  for (auto _ : state) {
    std::memcpy(b.rowMap, window, sizeof window);
    b.cursorRow = b.lastRow = 49;
    DrawLevel(b, MoveDown(b, static_cast<uint16_t>(b.bottomRow - 3)));
  }
  Label(state, state.range(0));
}
BENCHMARK(BM_OrderPageDown)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Ctrl+PgDn in the order, from the window at the start.
void BM_OrderLastRecord(benchmark::State& state) {
  OrderScreen& o = Ordered();
  if (!o.ok) return state.SkipWithError(kNoOrder);
  Browser& b = *o.s.b;
  for (auto _ : state) {
    b.rowMap[0] = o.tops[0];
    b.cursorRow = 0;
    b.lastRow = 49;
    DrawLevel(b, GoLastRecord(b));
  }
}
BENCHMARK(BM_OrderLastRecord)->Unit(benchmark::kMicrosecond);

// A character typed to seek: "Mar" typed before, then "i"; the cursor goes
// to the first key at or past "Mari", from a window at the start.
void BM_OrderSeek(benchmark::State& state) {
  OrderScreen& o = Ordered();
  if (!o.ok) return state.SkipWithError(kNoOrder);
  Browser& b = *o.s.b;
  for (auto _ : state) {
    state.PauseTiming();
    b.rowMap[0] = o.tops[0];
    b.cursorRow = 0;
    DrawGrid(b);
    std::strcpy(b.seekText, "Mar");
    state.ResumeTiming();
    SeekTyped(b, 'i');
  }
  b.seekText[0] = 0;
}
BENCHMARK(BM_OrderSeek)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
