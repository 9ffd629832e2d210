// Loads the fuzzed bytes as the view template of a fixed five-field table on
// an 80 × 25 screen, then draws the screen with what the load left. Traps
// when the view breaks the loader's promises: every field in exactly one of
// the two column lists with at least one shown, the hidden count matching
// its list, the position and cursor row on the screen, the top record at
// least 1, no replace run, the masks ones the compiler makes, and after a
// refused template the start flags and no file. The files are on the
// in-memory volume, made anew for every input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/date_text.h"
#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "memory_volume.h"
#include "run/template_path.h"
#include "run/view_template.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/screen_buffer.h"
#include "shell/browser.h"

namespace {

constexpr int kFields = 5;
constexpr uint32_t kRecords = 40;
constexpr uint32_t kStartFlags = 0x79;

// A table of kRecords records: A C 10, B N 6.2, C L 1, D D 8, E C 40.
std::string TableImage() {
  const struct {
    const char* name;
    char type;
    uint8_t length, decimals;
  } fields[kFields] = {{"A", 'C', 10, 0}, {"B", 'N', 6, 2}, {"C", 'L', 1, 0}, {"D", 'D', 8, 0}, {"E", 'C', 40, 0}};
  const int recordLength = 1 + 10 + 6 + 1 + 8 + 40;
  const int headerLength = 32 + 32 * kFields + 1;
  std::string t(32, '\0');
  t[0] = 0x03;
  t[1] = 124, t[2] = 1, t[3] = 31;
  t[4] = static_cast<char>(kRecords);
  t[8] = static_cast<char>(headerLength), t[9] = static_cast<char>(headerLength >> 8);
  t[10] = static_cast<char>(recordLength);
  int offset = 1;
  for (const auto& f : fields) {
    std::string d(32, '\0');
    std::memcpy(&d[0], f.name, std::strlen(f.name));
    d[11] = f.type;
    d[12] = static_cast<char>(offset);
    d[16] = static_cast<char>(f.length);
    d[18] = static_cast<char>(f.decimals);
    offset += f.length;
    t += d;
  }
  t += '\x0D';
  for (uint32_t r = 1; r <= kRecords; ++r) {
    std::string rec = " ";
    rec += std::string(10, 'a' + r % 26);
    rec += "  1.25";
    rec += r % 2 ? "T" : "F";
    rec += "20240131";
    rec += std::string(40, 'z');
    t += rec;
  }
  return t;
}

// Every column in exactly one list, each list's links consistent.
bool ListsHold(const Browser& b) {
  bool seen[kFields] = {};
  int count = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
    if (count++ >= kFields || c < b.columns || c >= b.columns + kFields || seen[c - b.columns]) return false;
    if (c->next && c->next->prev != c) return false;
    seen[c - b.columns] = true;
  }
  if (count == 0) return false;
  int hidden = 0;
  for (const ColumnDesc* c = b.hiddenTail; c; c = c->prev) {
    if (count++ >= kFields || c < b.columns || c >= b.columns + kFields || seen[c - b.columns]) return false;
    if (c->prev && c->prev->next != c) return false;
    seen[c - b.columns] = true;
    ++hidden;
  }
  return count == kFields && hidden == b.hiddenCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The table and its template are files of the in-memory volume; only the
  // template folder, which the plug-in makes when missing, is on the disk.
  static const std::string image = TableImage();
  static const bool dataHome = setenv("XDG_DATA_HOME", "/tmp/tabulor-template-fuzz", 1) == 0;
  (void)dataHome;
  const std::string table = "t.dbf";
  MemoryVolume volume;
  volume.Put(table, MemoryVolume::Bytes(image.begin(), image.end()));
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  Browser* b = NewBrowser();
  std::snprintf(b->fileName, sizeof b->fileName, "%s", table.c_str());
  if (OpenFailed(OpenTable(b->table, b->fileName, 1))) __builtin_trap();
  CompileMask("dd/mm/yyyy", compiledMasks[kMaskDate]);
  CompileMask("dd/mm/yyyy-hh:mi:se", compiledMasks[kMaskDateTime]);
  b->table.dateMask = compiledMasks[kMaskDateView];
  b->table.dateTimeMask = compiledMasks[kMaskDateTimeView];
  b->screenWidth = 80;
  b->bottomRow = 24;
  if (!BuildColumns(*b)) __builtin_trap();
  UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
  b->rowMap[0] = 1;
  b->flags = b->startFlags = kStartFlags;

  char path[kPathMax];
  if (!TemplatePath(*b, path)) __builtin_trap();
  volume.Put(path, MemoryVolume::Bytes(data, data + size));
  LoadTemplate(*b);
  const bool kept = PlatFileExists(path);

  if (!ListsHold(*b) || b->currentPos < 0 || b->cursorRow < 0 || b->cursorRow > b->bottomRow - 3 ||
      b->rowMap[0] < 1 || (b->flags & ReplaceRunning) || (!kept && b->flags != kStartFlags))
    __builtin_trap();
  for (int i = 0; i < kMaskSlotCount; ++i)
    if (!IsCompiledMask(compiledMasks[i])) __builtin_trap();
  // What the run does next: the window's corrections, then the screen.
  if (b->rowMap[0] > RecordCount(*b)) b->rowMap[0] = 1;
  if (static_cast<uint32_t>(b->cursorRow) >= RecordCount(*b)) b->cursorRow = 0;
  DrawScreen(*b);
  if (!b->currentColumn || !b->lastVisible) __builtin_trap();

  CloseTable(b->table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return 0;
}
