// The run heap refusing an allocation, at every allocation a clean run of a
// command makes, once and from then on: opening a table with its memo, the
// record editor (F4, Save and Append), the search (F7 find, Shift+F7 next,
// mark all) and a sorted export to text, HTML and DBF with its memo file (F9). Every case starts from a fresh
// heap, Browser, table file and earlier export file, runs the keys through
// the key map in the host core, and must end one of two ways: as the clean
// run ends (the same files, cursor record, record count and marks), or with
// the out-of-memory box, the table file and the earlier export as they were.
// After it no run block is left held that the clean run does not hold, no
// file stays open, no temporary file is left, and the next command works.
// The sanitizer build runs the same sweep for freed memory used.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/engine_heap.h"
#include "host_unit.h"
#include "run/key_map.h"
#include "run/settings.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/screen_buffer.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "table_bytes.h"
#include "test_system.h"

namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Eight records with a memo each; names out of order for the sort.
TableSpec MemoTable() {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 5}, {"NOTES", 'M', 4}};
  const char* names[] = {"Pear", "Apple", "Fig", "Kiwi", "Date", "Lime", "Plum", "Cherry"};
  for (int i = 0; i < 8; ++i) {
    char qty[8];
    std::snprintf(qty, sizeof qty, "%5d", (i * 37) % 11);
    spec.records.push_back(RecordBytes().CText(names[i], 12).Text(qty, 5).I32(8 + i));
  }
  return spec;
}

Bytes MemoFile() {
  MemoBytes memo(2, 64);
  for (int i = 0; i < 8; ++i) memo.Add("memo text " + std::to_string(i));
  return memo.bytes();
}

// What a case leaves that the clean run decides: the table file, the export
// file, the record under the cursor and the table's state.
struct Outcome {
  std::string table;
  std::string exported;
  uint32_t cursorRecord = 0;
  uint32_t records = 0;
  uint32_t marked = 0;
  bool memoOpen = false;
  int code = 0;
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o) {
  return "cursor " + std::to_string(o.cursorRecord) + ", records " + std::to_string(o.records) +
         ", marked " + std::to_string(o.marked) +
         ", memo " + (o.memoOpen ? "open" : "closed") + ", code " + std::to_string(o.code) +
         ", table " + std::to_string(o.table.size()) + " bytes, export " + std::to_string(o.exported.size()) +
         " bytes";
}

class HeapFaults : public HostUnit {
 protected:
  void TearDown() override {
    if (b) CloseTable(b->table);
    HostUnit::TearDown();
  }

  // A fresh heap and Browser, the table and memo written anew; with open,
  // the table opened the way the browse run opens it and the screen drawn.
  void Fresh(bool open) {
    if (b) CloseTable(b->table);
    browser = nullptr;
    SetEngineHeap(nullptr);
    PlatHeapDestroy(runHeap);
    runHeap = PlatHeapCreate(0x20000);
    SetEngineHeap(runHeap);
    b = NewBrowser();
    browser = b;
    b->screenWidth = 80;
    b->bottomRow = 24;
    std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
    pending.clear();
    waits.clear();
    ResumeInput();
    for (const char* name : {"out.txt", "out.htm"}) std::ofstream(folder / name) << "an earlier export\n";
    WriteFile(folder / "t.dbf", TableBytes(MemoTable()));
    WriteFile(folder / "t.fpt", MemoFile());
    std::snprintf(b->fileName, sizeof b->fileName, "%s", (folder / "t.dbf").c_str());
    std::snprintf(b->exportName, sizeof b->exportName, "%s", (folder / "out").c_str());
    b->exportSeparator[0] = '\xB3';
    b->sortField1 = b->sortField2 = b->sortField3 = -1;
    b->sortMemory = 1;  // runs of the fewest entries: several runs to merge
    b->flags |= ExportHeader | ExportSkipDeleted | ExportFixedWidth | ExportSeparator;
    if (!open) return;
    ASSERT_EQ(OpenTable(b->table, b->fileName, 0), kOpenReadWrite);
    LoadSettings(*b, 0);
    ASSERT_TRUE(BuildColumns(*b));
    UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
    b->firstVisible = ShownHead(*b);
    b->rowMap[0] = 1;
    DrawScreen(*b);
  }

  static void Press(int key) { KeyHandler(nullptr, *browser, key); }

  bool MemoryBoxShown() const {
    for (const std::string& w : waits)
      if (w.find("Not enough memory") != std::string::npos) return true;
    return false;
  }

  Outcome Now(int code = 0) const {
    Outcome o;
    o.table = FileBytes(folder / "t.dbf");
    o.exported = FileBytes(folder / "out.txt") + FileBytes(folder / "out.htm") + FileBytes(folder / "out.dbf") +
                 FileBytes(folder / "out.fpt");
    o.cursorRecord = b->rowMap ? CursorRecord(*b) : 0;
    o.records = b->table.header.recordCount;
    o.marked = b->markedCount;
    o.memoOpen = b->table.memoFile != kNoFile;
    o.code = code;
    return o;
  }

  // One area: prepare (a fresh state), then act (answers a code for the
  // outcome), at every allocation of a clean run of act, once and from then
  // on. then() is the next command after the case, with no fault armed: it
  // must work whatever the case left. Answers the runs made.
  int Sweep(bool open, const std::function<int()>& act, const std::function<void(const Outcome&)>& then) {
    Fresh(open);
    const Outcome before = Now();
    const int descriptors = OpenFileCount();
    const size_t held = EngineBlocksHeld();
    PlatArmFault(kFaultAlloc, UINT32_MAX, kFaultFailOnce);  // counts, never fails
    const int cleanCode = act();
    const uint32_t allocations = PlatFaultCalls(kFaultAlloc);
    PlatDisarmFaults();
    const Outcome clean = Now(cleanCode);
    const size_t cleanHeld = EngineBlocksHeld() - held;
    EXPECT_FALSE(MemoryBoxShown()) << "the clean run";
    EXPECT_NE(clean, before) << "the clean run must change something to tell a failure from";
    EXPECT_GT(allocations, 0u);
    EXPECT_EQ(OpenFileCount(), descriptors) << "the clean run";
    int runs = 0;
    for (int mode : {kFaultFailOnce, kFaultFailAfter}) {
      for (uint32_t k = 1; k <= allocations; ++k) {
        Fresh(open);
        const std::string what = std::string(mode == kFaultFailOnce ? "once" : "from") + " k=" + std::to_string(k);
        const size_t start = EngineBlocksHeld();
        PlatArmFault(kFaultAlloc, k, mode);
        const int code = act();
        PlatDisarmFaults();
        ++runs;
        const Outcome got = Now(code);
        if (got != clean) {
          EXPECT_TRUE(MemoryBoxShown()) << what << ": a failure must say so; " << Describe(got)
                                        << (waits.empty() ? std::string("\nno box") : "\n" + waits.back());
          EXPECT_EQ(got.table, before.table) << what << ": the table changed though the command failed";
          EXPECT_EQ(got.exported, before.exported) << what << ": the earlier export file must stay";
        }
        EXPECT_LE(EngineBlocksHeld() - start, cleanHeld) << what << ": blocks left held";
        EXPECT_EQ(OpenFileCount(), descriptors) << what << ": a file left open";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
          EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos)
              << what << ": a temporary file left: " << entry.path();
        waits.clear();
        ResumeInput();
        then(got);
      }
    }
    return runs;
  }
};

// The table opened as the browse run opens it: OpenTable, then the settings
// loaded, which open the memo file. Code 4 and the table closed, or the
// table open with its memo, or the memory box when the memo could not be
// kept open. The table is closed again inside each case (so that no file
// may stay open), and the next open works.
TEST_F(HeapFaults, OpenWithMemo) {
  auto open = [this] {
    const int code = OpenTable(b->table, b->fileName, 0);
    if (OpenFailed(code)) {
      if (code == kOpenNoMemory) ReportError(*b, kErrMemory);
      CloseTable(b->table);
      return code;
    }
    LoadSettings(*b, 0);
    const int memo = b->table.memoFile != kNoFile ? 100 : 0;
    CloseTable(b->table);
    return code + memo;
  };
  const int runs = Sweep(false, open, [&](const Outcome&) { EXPECT_EQ(open(), kOpenReadWrite + 100); });
  std::printf("open with memo: %d runs\n", runs);
}

// F4 with the first line changed and Save, on one page and on three (a
// console of 8 lines: one line a page), and Append: the record written or
// appended, or nothing written and the memory box; the next F4 does it.
TEST_F(HeapFaults, RecordEditorSaveAndAppend) {
  const struct {
    const char* what;
    int bottomRow;
    bool append;
  } cases[] = {{"save, one page", 24, false}, {"save, three pages", 7, false}, {"append", 24, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto edit = [&c] {
      browser->bottomRow = static_cast<int16_t>(c.bottomRow);
      if (c.append) Queue({KEY_END, 'Z', KEY_SHIFT | KEY_TAB, KEY_ENTER});  // from the first line to Append
      else Queue({KEY_END, 'Z', KEY_ENTER});
      Press(KEY_F4);
      return 0;
    };
    const int runs = Sweep(true, edit, [&](const Outcome& got) {
      const uint32_t records = b->table.header.recordCount;
      edit();
      EXPECT_NE(FileBytes(folder / "t.dbf").find("PearZ"), std::string::npos);
      if (c.append) EXPECT_EQ(b->table.header.recordCount, records + 1) << "after " << Describe(got);
    });
    std::printf("record editor, %s: %d runs\n", c.what, runs);
  }
}

// F7 finds "i" in the current column (record 3, Fig), Shift+F7 the next one
// (record 4, Kiwi), and F7 with its mark-all button marks the matches from
// there on (Kiwi, Lime): finding takes no memory, marking takes the mark
// set. After a failure the next Shift+F7 still moves on.
TEST_F(HeapFaults, SearchAndSearchAgain) {
  auto search = [] {
    Queue({'i', KEY_ENTER});
    Press(KEY_F7);
    Press(KEY_SHIFT | KEY_F7);
    Queue({'i', KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER});
    Press(KEY_F7);
    return 0;
  };
  const int runs = Sweep(true, search, [&](const Outcome& got) {
    EXPECT_EQ(got.cursorRecord, 4u) << "finding takes no memory";
    Press(KEY_SHIFT | KEY_F7);
    EXPECT_EQ(CursorRecord(*b), 6u);
  });
  std::printf("search: %d runs\n", runs);
}

// F9 with the first key on NAME, confirmed, to text, to HTML and to DBF
// (with a new memo file beside it): the file in name order, or the earlier
// file kept (no DBF pair at all) and the memory box; the next export writes
// the file.
TEST_F(HeapFaults, SortedExport) {
  const struct {
    const char* what;
    uint16_t format;
    const char* file;
  } cases[] = {{"text", 0, "out.txt"}, {"HTML", 1, "out.htm"}, {"DBF", 2, "out.dbf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto exportSorted = [&c] {
      browser->exportFormat = c.format;
      browser->sortField1 = 0;
      Queue({KEY_ENTER});
      Press(KEY_F9);
      return 0;
    };
    const int runs = Sweep(true, exportSorted, [&](const Outcome&) {
      exportSorted();
      const std::string text = FileBytes(folder / c.file);
      EXPECT_LT(text.find("Apple"), text.find("Cherry"));
      EXPECT_LT(text.find("Cherry"), text.find("Plum"));
      EXPECT_NE(text.find("Plum"), std::string::npos);
      if (c.format == 2) EXPECT_NE(FileBytes(folder / "out.fpt").find("memo text 7"), std::string::npos);
    });
    std::printf("sorted export to %s: %d runs\n", c.what, runs);
  }
}

}  // namespace
