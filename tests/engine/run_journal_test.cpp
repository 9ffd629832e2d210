// The run journal on the engine's writes: each kind of change, taken back
// and done again, leaves the table and its memo file byte for byte as they
// were before and after it; a value another program changed since is asked
// about; an appended record others follow is flagged, not cut; the journal
// keeps to its bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/run_journal.h"
#include "engine_test.h"

namespace {

void RenameIn(DbfTable& t, uint32_t n, const char* name) {
  ASSERT_EQ(ReadRecordFresh(t, n), kRecordOk);
  SelectField(t, 0);
  SetFieldText(t, name);
}

class Journal : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MemoBytes memo(2, 64);
    TableSpec spec;
    spec.version = 0x30;
    spec.fields = {{"NAME", 'C', 10}, {"NOTE", 'M', 4}};
    for (int i = 1; i <= 5; ++i)
      spec.records.push_back(RecordBytes().CText("name " + std::to_string(i), 10)
                                 .I32(static_cast<int32_t>(memo.Add("memo " + std::to_string(i)))));
    tablePath = Put("t.dbf", TableBytes(spec));
    memoPath = Put("t.FPT", memo.bytes());
    Open();
  }
  void TearDown() override {
    CloseJournal(journal);
    EngineTest::TearDown();
  }
  void Open(uint64_t bound = 1 << 20) {
    ASSERT_EQ(OpenTable(table, tablePath.c_str(), 0), kOpenReadWrite);
    OpenMemo(table, tablePath.c_str(), nullptr);
    ASSERT_NE(table.memoFile, kNoFile);
    char path[kJournalPathMax];
    ASSERT_TRUE(JournalPathBeside(tablePath.c_str(), path));
    ASSERT_TRUE(OpenJournal(journal, table, path, nullptr, bound));
  }
  // Both files as they are on disk now (the table's header flushed).
  std::pair<Bytes, Bytes> Files() {
    FlushHeader(table);
    return {Contents(tablePath), Contents(memoPath)};
  }
  void Rename(uint32_t n, const char* name) { RenameIn(table, n, name); }
  int Undo(bool redo = false, UndoReport* report = nullptr, const UndoQuestions& questions = {}) {
    return UndoLast(journal, redo, questions, report);
  }

  std::string tablePath, memoPath;
  RunJournal journal;
};

// Writes the record buffer's change as the replace run and the flags do: in
// one batch, noted once.
void WriteBatch(DbfTable& t, const std::vector<uint32_t>& records, const std::function<void(DbfTable&)>& change) {
  const uint32_t length = t.header.recordLength;
  std::vector<Bytes> images;
  for (uint32_t r : records) {
    ASSERT_EQ(ReadRecord(t, r), kRecordOk);
    images.emplace_back(t.recordBuffer, t.recordBuffer + length);
    change(t);
    images.emplace_back(t.recordBuffer, t.recordBuffer + length);
  }
  std::vector<RecordChange> changes;
  for (size_t i = 0; i < records.size(); ++i) changes.push_back({records[i], images[2 * i].data(), images[2 * i + 1].data()});
  ASSERT_EQ(PrepareRecordWrites(t, changes.data(), static_cast<uint32_t>(changes.size())), kRecordOk);
  for (const RecordChange& c : changes) ASSERT_EQ(WriteRecordChange(t, c.record, c.was, c.now), kRecordOk);
}

int StoreMemoText(DbfTable& t, const std::string& text) {
  SelectField(t, 1);
  return StoreMemo(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

TEST_F(Journal, EveryKindOfStepIsTakenBackAndDoneAgainByteForByte) {
  struct Case {
    const char* name;
    uint8_t kind;
    std::function<void(DbfTable&)> change;
  };
  const Case cases[] = {
      {"a field edited", kStepEdit, [](DbfTable& t) {
         RenameIn(t, 2, "Zed");
         ASSERT_EQ(WriteRecord(t), kRecordOk);
       }},
      {"two edits of one record in one step", kStepSave, [](DbfTable& t) {
         RenameIn(t, 2, "first");
         ASSERT_EQ(WriteRecord(t), kRecordOk);
         RenameIn(t, 2, "second");
         ASSERT_EQ(WriteRecord(t), kRecordOk);
       }},
      {"a batch over three records", kStepReplace, [](DbfTable& t) {
         WriteBatch(t, {1, 3, 5}, [](DbfTable& t) {
           SelectField(t, 0);
           SetFieldText(t, "replaced");
         });
       }},
      {"flags over records", kStepFlags, [](DbfTable& t) {
         WriteBatch(t, {2, 4}, [](DbfTable& t) { t.recordBuffer[0] = '*'; });
       }},
      {"a record appended", kStepAppend, [](DbfTable& t) {
         ASSERT_EQ(ReadRecord(t, 1), kRecordOk);
         ASSERT_EQ(AppendRecordAndCount(t), kRecordOk);
       }},
      {"records appended with memos", kStepImport, [](DbfTable& t) {
         for (const char* text : {"imported one", "imported two"}) {
           BlankRecord(t);
           ASSERT_EQ(AppendRecord(t), kRecordOk);
           ASSERT_EQ(StoreMemoText(t, text), kMemoDone);
         }
         FlushHeader(t);
       }},
      {"a memo saved", kStepMemo, [](DbfTable& t) {
         ASSERT_EQ(ReadRecordFresh(t, 3), kRecordOk);
         ASSERT_EQ(StoreMemoText(t, "a new text for record three"), kMemoDone);
       }},
      {"the header edited", kStepHeader, [](DbfTable& t) {
         t.header.tableFlags = 0x02;
         t.header.updateDay = 9;
         t.headerChanged |= kHeaderEdited;
         FlushHeader(t);
         ASSERT_EQ(t.headerChanged, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Files();
    JournalBeginStep(journal, c.kind);
    c.change(table);
    JournalEndStep(journal);
    const auto after = Files();
    ASSERT_NE(before, after);
    UndoReport report;
    ASSERT_EQ(Undo(false, &report), kUndoDone);
    EXPECT_EQ(report.subject, c.kind);
    EXPECT_EQ(Files(), before);
    ASSERT_EQ(Undo(true), kUndoDone);
    EXPECT_EQ(Files(), after);
    ASSERT_EQ(Undo(), kUndoDone);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Undo(), kUndoNothing) << "each case starts with no history";
    EXPECT_EQ(RedoableSteps(journal), 1u);
    // A new step drops what could be redone.
    JournalBeginStep(journal, kStepEdit);
    JournalEndStep(journal);
    EXPECT_EQ(RedoableSteps(journal), 1u) << "a step that changed nothing is none";
    CloseJournal(journal);
    CloseTable(table);
    EXPECT_FALSE(std::filesystem::exists(tablePath + ".~tab-journal")) << "the journal goes with the history";
    Open();
  }
}

TEST_F(Journal, StepsAreTakenBackLastFirstAndANewStepEndsTheRedo) {
  const auto start = Files();
  for (const char* name : {"one", "two", "three"}) {
    JournalBeginStep(journal, kStepEdit);
    Rename(1, name);
    ASSERT_EQ(WriteRecord(table), kRecordOk);
    JournalEndStep(journal);
  }
  EXPECT_EQ(UndoableSteps(journal), 3u);
  ASSERT_EQ(Undo(), kUndoDone);
  ASSERT_EQ(Undo(), kUndoDone);
  ASSERT_EQ(ReadRecordFresh(table, 1), kRecordOk);
  SelectField(table, 0);
  char text[kFieldTextSize];
  FieldText(table, text, false);
  EXPECT_STREQ(text, "one");
  EXPECT_EQ(RedoableSteps(journal), 2u);
  JournalBeginStep(journal, kStepEdit);
  Rename(2, "other");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  JournalEndStep(journal);
  EXPECT_EQ(RedoableSteps(journal), 0u);
  EXPECT_EQ(UndoableSteps(journal), 2u);
  ASSERT_EQ(Undo(), kUndoDone);
  ASSERT_EQ(Undo(), kUndoDone);
  EXPECT_EQ(Files(), start);
}

#if !defined(_WIN32)
// On Windows the table's share mode keeps other writers out while it is
// open: another program's write mid-run is a POSIX case.

// Another program writes the table through a handle of its own.
void WriteAsOther(const std::string& path, uint64_t at, const std::string& bytes) {
  std::fstream other(path, std::ios::in | std::ios::out | std::ios::binary);
  other.seekp(static_cast<std::streamoff>(at));
  other.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(other.good());
}

TEST_F(Journal, AValueAnotherProgramChangedSinceIsAskedAbout) {
  const uint64_t name2 = table.header.headerLength + table.header.recordLength + 1;
  struct Case {
    int answer;
    const char* left;  // the name of record 2 after the undo
    uint32_t skipped;
  } cases[] = {
      {kConflictSkip, "theirs", 1},
      {kConflictOverwrite, "name 2", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    JournalBeginStep(journal, kStepEdit);
    Rename(2, "mine");
    ASSERT_EQ(WriteRecord(table), kRecordOk);
    Rename(3, "mine too");
    ASSERT_EQ(WriteRecord(table), kRecordOk);
    JournalEndStep(journal);
    WriteAsOther(tablePath, name2, std::string("\0\6theirs", 8));
    struct Asked {
      std::vector<uint32_t> records;
      int answer;
    } asked{{}, c.answer};
    UndoQuestions questions{&asked, [](void* context, uint32_t record) {
                              auto& a = *static_cast<Asked*>(context);
                              a.records.push_back(record);
                              return a.answer;
                            }};
    UndoReport report;
    ASSERT_EQ(Undo(false, &report, questions), kUndoDone);
    EXPECT_EQ(asked.records, std::vector<uint32_t>{2}) << "record 3 was not changed by the other program";
    EXPECT_EQ(report.skipped, c.skipped);
    char text[kFieldTextSize];
    for (uint32_t n : {2u, 3u}) {
      ASSERT_EQ(ReadRecordFresh(table, n), kRecordOk);
      SelectField(table, 0);
      FieldText(table, text, false);
      EXPECT_STREQ(text, n == 2 ? c.left : "name 3");
    }
    WriteAsOther(tablePath, name2, std::string("\0\6name 2", 8));
  }
}

TEST_F(Journal, AnAppendedRecordOthersFollowIsFlaggedDeleted) {
  JournalBeginStep(journal, kStepAppend);
  ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
  ASSERT_EQ(AppendRecordAndCount(table), kRecordOk);
  JournalEndStep(journal);
  // Another program appends record 7 after it and counts it.
  const uint32_t length = table.header.recordLength;
  Bytes file = Contents(tablePath);
  const uint64_t end = table.header.headerLength + 6ull * length;
  std::string record(reinterpret_cast<const char*>(file.data()) + table.header.headerLength, length);
  WriteAsOther(tablePath, end, record + "\x1a");
  WriteAsOther(tablePath, 4, std::string("\7\0\0\0", 4));
  UndoReport report;
  ASSERT_EQ(Undo(false, &report), kUndoDone);
  EXPECT_EQ(report.flagged, 1u);
  file = Contents(tablePath);
  EXPECT_EQ(file[4], 7) << "no record is cut";
  EXPECT_EQ(file[table.header.headerLength + 5ull * length], '*');
  EXPECT_EQ(file[table.header.headerLength + 6ull * length], ' ') << "the other program's record stays";
}

#endif

// Where the table's folder takes no new file under the journal's name (here
// a folder stands there), the journal goes to the place the run gives.
std::string fallbackPlace;
bool FallbackPlace(const char*, char* out) {
  std::snprintf(out, kJournalPathMax, "%s", fallbackPlace.c_str());
  return true;
}

TEST_F(Journal, GoesElsewhereWhenTheTablesFolderTakesNoFile) {
  CloseJournal(journal);
  const std::string beside = tablePath + ".~tab-journal";
  std::filesystem::create_directory(beside);
  fallbackPlace = Path("elsewhere.journal");
  ASSERT_TRUE(OpenJournal(journal, table, beside.c_str(), FallbackPlace, 1 << 20));
  const auto before = Files();
  JournalBeginStep(journal, kStepEdit);
  Rename(4, "moved");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  JournalEndStep(journal);
  EXPECT_TRUE(std::filesystem::is_regular_file(fallbackPlace));
  ASSERT_EQ(Undo(), kUndoDone);
  EXPECT_EQ(Files(), before);
  CloseJournal(journal);
  EXPECT_FALSE(std::filesystem::exists(fallbackPlace));
  EXPECT_TRUE(std::filesystem::is_directory(beside)) << "what stood beside the table stays";
}

#if !defined(_WIN32)
TEST_F(Journal, RecordsAnotherProgramRemovedSinceRefuseTheUndo) {
  JournalBeginStep(journal, kStepEdit);
  Rename(5, "last");
  ASSERT_EQ(WriteRecord(table), kRecordOk);
  JournalEndStep(journal);
  // Another program's pack: four records are left.
  const uint32_t length = table.header.recordLength;
  std::filesystem::resize_file(tablePath, table.header.headerLength + 4ull * length);
  WriteAsOther(tablePath, 4, std::string("\4\0\0\0", 4));
  const Bytes left = Contents(tablePath);
  EXPECT_EQ(Undo(), kUndoRecordsGone);
  EXPECT_EQ(Contents(tablePath), left) << "nothing written";
  EXPECT_EQ(UndoableSteps(journal), 1u) << "the step stays";
}
#endif

TEST_F(Journal, KeepsToItsBoundDroppingTheOldestSteps) {
  CloseJournal(journal);
  CloseTable(table);
  constexpr uint64_t kBound = 2048;
  Open(kBound);
  const std::string journalPath = tablePath + ".~tab-journal";
  uint64_t largest = 0;
  for (int i = 0; i < 60; ++i) {
    JournalBeginStep(journal, kStepEdit);
    Rename(1 + i % 5, ("edit " + std::to_string(i)).c_str());
    ASSERT_EQ(WriteRecord(table), kRecordOk);
    JournalEndStep(journal);
    const uint64_t size = std::filesystem::file_size(journalPath);
    EXPECT_LE(size, kBound) << "after step " << i;
    largest = std::max(largest, size);
  }
  EXPECT_GT(largest, kBound / 2) << "the journal did grow up to its bound";
  EXPECT_LT(UndoableSteps(journal), 60u);
  // Each undo is a step of the journal too: the bound holds while undoing.
  uint32_t undone = 0;
  while (Undo() == kUndoDone) {
    ++undone;
    EXPECT_LE(std::filesystem::file_size(journalPath), kBound);
  }
  EXPECT_GT(undone, 3u);
  char text[kFieldTextSize];
  ASSERT_EQ(ReadRecordFresh(table, 5), kRecordOk);
  SelectField(table, 0);
  FieldText(table, text, false);
  // The oldest steps that were dropped stay done: record 5 holds the last
  // edit before the first step kept.
  EXPECT_NE(std::string(text), "name 5");
}

}  // namespace
