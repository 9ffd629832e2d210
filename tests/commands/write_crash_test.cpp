// The commands that write records or the header in place, cut off by a crash
// at every change and flush they make on the in-memory volume, in every state
// its page cache could leave (crash_points.h): the field editors
// (Enter in place, an append from F4), the deletion flags (Del, and Ctrl+D
// over marked records), the unconfirmed replace over several records, and
// the header editor. Reopened with the engine, the table counts the old
// records or all the new ones, every record the crash left is its old bytes
// or its new ones as a whole, the header is the old image or the new one, the
// memos read as before, and the folder holds the table and its memo file
// only.
#include <cstring>
#include <string>
#include <vector>

#include "commands/field_edit.h"
#include "commands/header_edit.h"
#include "commands/record_flags.h"
#include "commands/replace.h"
#include "crash_unit.h"
#include "screen/mark_set.h"
#include "screen/rows.h"
#include "screen/title.h"
#include "table_bytes.h"

namespace {

class WriteCrash : public CrashUnit {
 protected:
  struct Case {
    const char* name;
    const char* holds;  // the invariants the case checks
    void (*command)(Browser& b);
  };

  void Check(const Case& c) {
    const std::string table = Path("t.dbf"), memoFile = Path("t.FPT");
    const Files before = RecordsWithMemos(table, memoFile, 5, "name", {4});
    auto run = [&] {
      OpenRun();
      c.command(*b);
      CloseRun();
    };
    Files after;
    {
      MemoryVolume volume;
      for (const auto& [path, bytes] : before) volume.Put(path, bytes);
      run();
      after = volume.Now();
    }
    const TableRead old = ReadTable(before, table, "DBF:"), whole = ReadTable(after, table, "DBF:");
    ASSERT_EQ(old.memos.size(), 5u);
    ASSERT_NE(before.at(table), after.at(table)) << "the command changed nothing";
    for (size_t r = old.records.size(); r < whole.records.size(); ++r)
      EXPECT_EQ(whole.memos[r], "") << "appended record " << r + 1 << " shares the memo of the record it copied";
    const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
      const TableRead seen = ReadTable(left, table, "DBF:");
      ASSERT_FALSE(OpenFailed(seen.open));
      EXPECT_FALSE(seen.readError) << "D2: the header counts a record the file does not hold";
      EXPECT_TRUE(seen.records.size() == old.records.size() || seen.records.size() == whole.records.size());
      const Bytes& file = left.at(table);
      const Bytes header(file.begin(), file.begin() + kHeaderSize);
      const Bytes& oldFile = before.at(table);
      const Bytes& newFile = after.at(table);
      EXPECT_TRUE(header == Bytes(oldFile.begin(), oldFile.begin() + kHeaderSize) ||
                  header == Bytes(newFile.begin(), newFile.begin() + kHeaderSize))
          << "a header image half old, half new (D3)";
      for (size_t r = 0; r < seen.records.size(); ++r) {
        const bool wasOld = r < old.records.size() && seen.records[r] == old.records[r];
        const bool isNew = r < whole.records.size() && seen.records[r] == whole.records[r];
        EXPECT_TRUE(wasOld || isNew) << "record " << r + 1 << " is neither its old bytes nor its new ones";
        EXPECT_EQ(seen.memos[r], r < old.memos.size() ? old.memos[r] : whole.memos[r]) << "record " << r + 1;
      }
      EXPECT_EQ(left.at(memoFile), before.at(memoFile)) << "the memo file is never written";
      EXPECT_TRUE(Strays(left, {table, memoFile}).empty());
      if (end) {
        EXPECT_EQ(seen.records, whole.records);
      }
    });
    std::printf("[ cut-offs ] %s: %u\n", c.name, cuts);
  }
};

TEST_F(WriteCrash, EveryRecordAndTheHeaderAreOldOrNew) {
  static const Case cases[] = {
      {"Enter: one field edited in place", "D1",
       [](Browser& b) {
         b.rowMap[0] = 3;
         Type("Zed");
         Queue({KEY_ENTER});
         EXPECT_EQ(EditFieldInPlace(b, kEditInPlace), kCommandChanged);
       }},
      {"F4: a record appended from the record editor", "D2",
       [](Browser& b) {
         Queue({KEY_SHIFT | KEY_TAB, KEY_ENTER});  // from the first line to Append
         EXPECT_EQ(EditRecord(b), kCommandChanged);
       }},
      {"Del on the cursor record", "F1, D1",
       [](Browser& b) {
         b.cursorRow = 0;
         b.rowMap[0] = 2;
         EXPECT_EQ(ToggleDeleted(b), kCommandChanged);
       }},
      {"Ctrl+D over marked records", "F1, F2, D1",
       [](Browser& b) {
         for (uint32_t r : {1u, 2u, 4u, 5u}) SetMark(b, r);
         EXPECT_EQ(SetDeletedOnMarked(b, '*'), kCommandChanged);
       }},
      {"Ctrl+I over marked records", "F1, F2, D1",
       [](Browser& b) {
         for (uint32_t r : {3u, 4u}) SetMark(b, r);
         EXPECT_EQ(SetDeletedOnMarked(b, ' '), kCommandChanged);
       }},
      {"replace in every column of every record", "E3, D1", [](Browser& b) { ReplaceEverywhere(b, "a", "XY"); }},
      // The memo references read "#8" ... "#12": a digit of theirs is never
      // replaced, or the record would show another record's memo (E2).
      {"replace of a digit in every column", "E2, E3, D1", [](Browser& b) { ReplaceEverywhere(b, "1", "2"); }},
      {"header editor: date and flags byte", "HE1, D3",
       [](Browser& b) {
         Queue({KEY_DOWN});
         Type("22121999");
         Queue({KEY_DOWN});
         Type("02");
         Queue({KEY_ENTER});
         EditHeader(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " (" + c.holds + ")");
    Check(c);
  }
}

}  // namespace
