// The undo journal cut off by a crash at every change and flush on the
// in-memory volume (crash_points.h), with the commands that write as a run
// makes them, each one step of the run's journal: the next open finds the
// journal and rolls the last step back to the table byte for byte as it was
// before it (J1-J4, J7 of engine/run_journal.cpp), or keeps it with every
// record old or new as a whole; a crash in the middle of an undo leaves,
// once recovered, the table as it was before the undo or after it.
#include <cstring>
#include <string>
#include <vector>

#include "commands/field_edit.h"
#include "commands/header_edit.h"
#include "commands/record_flags.h"
#include "commands/replace.h"
#include "crash_unit.h"
#include "engine/journal_recovery.h"
#include "engine/run_journal.h"
#include "screen/mark_set.h"
#include "screen/title.h"
#include "shell/undo_journal.h"
#include "table_bytes.h"
#include "transfer/import.h"

namespace {

class JournalCrash : public CrashUnit {
 public:
  struct Case {
    const char* name;
    uint8_t kind;
    void (*command)(Browser& b, const std::string& source);
  };

 protected:

  void SetUp() override {
    CrashUnit::SetUp();
    table = Path("t.dbf");
    memoFile = Path("t.FPT");
    journal = table + ".~tab-journal";
    before = RecordsWithMemos(table, memoFile, 6, "name");
    for (const auto& file : RecordsWithMemos(Path("s.dbf"), Path("s.FPT"), 6, "new")) before.insert(file);
  }

  // The run's table opened with its journal, as a run starts.
  void Start() {
    OpenRun();
    StartJournal(*b);
    ASSERT_NE(b->journal, nullptr);
  }
  // One command as one step.
  void Step(const Case& c) {
    JournalBeginStep(*b->journal, c.kind);
    c.command(*b, Path("s.dbf"));
    JournalEndStep(*b->journal);
  }
  // The run ends normally: the table closed, then the journal removed.
  void End() {
    CloseRun();
    EndJournal(*b);
  }

  // What the next open leaves after the recovery choice.
  Files Recovered(const Files& left, int choice) const {
    MemoryVolume volume;
    for (const auto& [path, bytes] : left) volume.Put(path, bytes);
    JournalFound found;
    if (FindJournal(journal.c_str(), &found)) EXPECT_EQ(RecoverJournal(journal.c_str(), table.c_str(), choice), kRecovered);
    return volume.Now();
  }

  std::string table, memoFile, journal;
  Files before;
};

// The characters of text as keys the host will read next.
void Keys(const std::string& text) {
  for (char c : text) HostUnit::Queue({static_cast<unsigned char>(c)});
}

using Case = JournalCrash::Case;
const Case kCases[] = {
    {"replace in every column of every record", kStepReplace, [](Browser& b, const std::string&) { ReplaceEverywhere(b, "a", "XY"); }},
    {"Ctrl+D over marked records", kStepFlags,
     [](Browser& b, const std::string&) {
       for (uint32_t r : {1u, 2u, 4u, 6u}) SetMark(b, r);
       EXPECT_EQ(SetDeletedOnMarked(b, '*'), kCommandChanged);
     }},
    {"an import with memos", kStepImport,
     [](Browser& b, const std::string& source) {
       Keys(source);
       HostUnit::Queue({KEY_ENTER});
       EXPECT_EQ(ImportRecords(b), kCommandChanged);
     }},
    {"an edit in place", kStepEdit,
     [](Browser& b, const std::string&) {
       b.rowMap[0] = 3;
       Keys("Zed");
       HostUnit::Queue({KEY_ENTER});
       EXPECT_EQ(EditFieldInPlace(b, kEditInPlace), kCommandChanged);
     }},
    {"the header editor", kStepHeader,
     [](Browser& b, const std::string&) {
       HostUnit::Queue({KEY_DOWN});
       Keys("22121999");
       HostUnit::Queue({KEY_ENTER});
       EditHeader(b);
     }},
};

TEST_F(JournalCrash, TheNextOpenRollsTheCutOffStepBackByteForByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto run = [&] {
      Start();
      Step(c);
      End();
    };
    Files after;
    {
      MemoryVolume volume;
      for (const auto& [path, bytes] : before) volume.Put(path, bytes);
      run();
      after = volume.Now();
    }
    ASSERT_NE(after.at(table), before.at(table));
    const TableRead old = ReadTable(before, table, "DBF:"), whole = ReadTable(after, table, "DBF:");
    uint32_t withJournal = 0;
    const uint32_t cuts = EveryCrash(before, run, [&](const Files& left, bool end) {
      const bool journaled = left.count(journal) != 0;
      withJournal += journaled;
      const Files rolledBack = Recovered(left, kRecoverRollBack);
      EXPECT_EQ(rolledBack.count(journal), 0u) << "the recovery removes the journal";
      const TableRead back = ReadTable(rolledBack, table, "DBF:");
      if (journaled) {
        EXPECT_EQ(rolledBack.at(table), before.at(table)) << "J1, J7: rolled back byte for byte";
        EXPECT_EQ(back.memos, old.memos);
      } else {
        // No journal: nothing was written yet, or the run ended.
        EXPECT_TRUE(back.records == old.records || (back.records == whole.records && back.memos == whole.memos));
      }
      const TableRead kept = ReadTable(Recovered(left, kRecoverKeep), table, "DBF:");
      ASSERT_FALSE(OpenFailed(kept.open));
      EXPECT_FALSE(kept.readError);
      for (size_t r = 0; r < kept.records.size(); ++r) {
        const bool wasOld = r < old.records.size() && kept.records[r] == old.records[r];
        const bool isNew = r < whole.records.size() && kept.records[r] == whole.records[r];
        EXPECT_TRUE(wasOld || isNew) << "record " << r + 1 << " half changed";
      }
      if (end) EXPECT_FALSE(journaled) << "J6: a run that ends removes its journal";
    });
    EXPECT_GT(withJournal, 0u);
    std::printf("[ cut-offs ] %s: %u\n", c.name, cuts);
  }
}

TEST_F(JournalCrash, ACutOffUndoLeavesTheTableBeforeOrAfterIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Files changed, undone;
    {
      MemoryVolume volume;
      for (const auto& [path, bytes] : before) volume.Put(path, bytes);
      Start();
      Step(c);
      changed = volume.Now();
      ASSERT_EQ(UndoLast(*b->journal, false, {}, nullptr), kUndoDone);
      End();
      undone = volume.Now();
    }
    const Bytes& beforeUndo = changed.at(table);
    const std::vector<std::string> oldMemos = ReadTable(before, table, "DBF:").memos;
    const std::vector<std::string> changedMemos = ReadTable(changed, table, "DBF:").memos;
    ASSERT_EQ(undone.at(table), before.at(table)) << "the undo itself";
    auto prepare = [&] {
      Start();
      Step(c);
    };
    auto run = [&] {
      ASSERT_EQ(UndoLast(*b->journal, false, {}, nullptr), kUndoDone);
      End();
    };
    const uint32_t cuts = EveryCrash(
        before, run,
        [&](const Files& left, bool) {
          for (int choice : {kRecoverRollBack, kRecoverKeep}) {
            const Bytes now = Recovered(left, choice).at(table);
            EXPECT_TRUE(now == beforeUndo || now == before.at(table)) << "choice " << choice;
          }
          const TableRead seen = ReadTable(Recovered(left, kRecoverKeep), table, "DBF:");
          EXPECT_TRUE(seen.memos == oldMemos || seen.memos == changedMemos) << "every memo reads as before or after";
        },
        kEveryCrashModel, prepare);
    std::printf("[ cut-offs ] undo of %s: %u\n", c.name, cuts);
  }
}

}  // namespace
