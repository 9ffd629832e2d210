// The browse screen on the 1,000,000-record benchmark table (warm cache):
// drawing a full grid of 50 rows by 10 columns at the start, the middle and
// the end of the table, a page down that scrolls, the jump to the last record
// (Ctrl+PgDn), and a cursor move inside the window. Each measures the
// plug-in's own work for the key: the movement routine and the redraw into
// the ScreenBuffer (the host's repaint is not part of it).
//
//   browse_bench [benchmark flags]   (table: TABULOR_BENCH_TABLE or the one
//                                    target bench_table writes)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine_heap.h"
#include "run/redraw.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/rows.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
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

}  // namespace

BENCHMARK_MAIN();
