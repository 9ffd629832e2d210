// The start of a run from the host's command line with the run heap refusing
// an allocation, at every allocation a clean start makes, once and from then
// on: the heap itself, the Browser, the table's fields and record block, the
// settings with the memo file and a host code table, the columns, the view
// template and the screen, the template saved at the end, and for an empty
// table the information dialog's list and the first record. Each run ends
// as the clean run does (the same screen after the next key, the same table
// file), or with the out-of-memory box shown and the table file as it was;
// no file stays open, and the next run starts cleanly.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "screen_read.h"
#include "screen_test.h"
#include "stored_settings.h"
#include "test_system.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TableSpec MemoTable(int records) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"NOTES", 'M', 4}};
  for (int i = 1; i <= records; ++i) spec.records.push_back(RecordBytes().CText("Name " + std::to_string(i), 12).I32(7 + i));
  return spec;
}

Bytes MemoFile(int records) {
  MemoBytes memo(2, 64);
  for (int i = 1; i <= records; ++i) memo.Add("memo " + std::to_string(i));
  return memo.bytes();
}

struct StartCase {
  const char* what;
  int records;
  const char* keys;  // before the Down whose screen is compared
  bool saved;        // a host code table chosen, AutoSave on, a view template saved
};

class StartupMemory : public ScreenTest {
 protected:
  struct Seen {
    std::string table;
    std::string screen;
    bool memoryBox = false;
  };

  // One run of the case with the fault armed as given (k 0: none); answers
  // what it left and the allocations it made.
  Seen RunCase(const StartCase& c, uint32_t k, int mode, uint32_t* allocations) {
    Start();
    Put("t.dbf", MemoTable(c.records));
    const Bytes memo = MemoFile(c.records);
    std::ofstream(Path("t.fpt"), std::ios::binary)
        .write(reinterpret_cast<const char*>(memo.data()), static_cast<std::streamsize>(memo.size()));
    if (c.saved) {
      PutSetting(s, "CodeTable", DwordValue(1));
      PutSetting(s, "AutoSave", DwordValue(1));
    }
    s.recordWaits = true;
    if (*c.keys) Press(s, c.keys);
    Press(s, "Down");
    const int look = Look(s);
    PlatArmFault(kFaultAlloc, k == 0 ? UINT32_MAX : k, mode);
    EXPECT_EQ(RunCommandLine(s, "/E t.dbf"), 0);
    if (allocations) *allocations = PlatFaultCalls(kFaultAlloc);
    PlatDisarmFaults();
    Seen seen;
    seen.table = FileBytes(Path("t.dbf"));
    seen.screen = ScreenText(Shot(s, look));
    for (const ScriptScreen& w : s.waits) seen.memoryBox = seen.memoryBox || HasText(w, "Not enough memory");
    return seen;
  }
};

TEST_F(StartupMemory, EveryAllocationOfTheStartRefused) {
#if defined(_WIN32)
  GTEST_SKIP() << "Tabulor.dll holds its own copy of the platform layer: the test program's fault seam "
                  "does not reach its heap";
#endif
  const StartCase cases[] = {
      {"a table with its memo", 3, "", false},
      {"an empty table given its first record", 0, "Tab Enter", false},
      {"settings with a code table and a saved view", 3, "", true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.saved) {
      // The view the runs start with: the cursor on record 3 and the second
      // column current, kept by the automatic save at the end of this run.
      Start();
      Put("t.dbf", MemoTable(c.records));
      PutSetting(s, "AutoSave", DwordValue(1));
      Press(s, "Down Down Right");
      ASSERT_EQ(RunCommandLine(s, "/E t.dbf"), 0);
    }
    uint32_t allocations = 0;
    const int descriptors = OpenFileCount();
    const Seen clean = RunCase(c, 0, kFaultFailOnce, &allocations);
    ASSERT_FALSE(clean.memoryBox);
    ASSERT_TRUE(clean.screen.find("1Help") != std::string::npos) << clean.screen;
    EXPECT_EQ(OpenFileCount(), descriptors);
    const Bytes original = TableBytes(MemoTable(c.records));
    const std::string untouched(original.begin(), original.end());
    int runs = 0;
    for (int mode : {kFaultFailOnce, kFaultFailAfter}) {
      for (uint32_t k = 1; k <= allocations; ++k) {
        const std::string what = std::string(mode == kFaultFailOnce ? "once" : "from") + " k=" + std::to_string(k);
        const Seen got = RunCase(c, k, mode, nullptr);
        ++runs;
        if (got.screen != clean.screen || got.table != clean.table) {
          // Refusing the heap itself or the Browser (the first two) leaves
          // no run to say so: the host's screen stays as it was.
          EXPECT_EQ(got.memoryBox, k > 2) << what << ": a failure must say so\n" << got.screen;
          EXPECT_EQ(got.table, untouched) << what << ": the table changed though the start failed";
        }
        EXPECT_EQ(OpenFileCount(), descriptors) << what << ": a file left open";
        const Seen next = RunCase(c, 0, kFaultFailOnce, nullptr);
        EXPECT_EQ(next.screen, clean.screen) << what << ": the next run";
      }
    }
    std::printf("start, %s: %u allocations, %d runs\n", c.what, allocations, runs);
  }
}

}  // namespace
