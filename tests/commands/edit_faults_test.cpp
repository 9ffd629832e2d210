// The editing commands when the file fails them, called directly in the host
// core with the platform's fault seam: a failed write leaves no unsaved value
// behind for the next command, a failed header write and a failed append are
// reported and change nothing, a failed memo write-back is error 10 with the
// memo file untouched, a memo file that opens only for reading refuses the
// save as read-only, and marks dropped by an append leave the marked-only
// view. The seam also counts the writes: Ctrl+D and Ctrl+I write only the
// records whose flag changes.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/clipboard_copy.h"
#include "commands/field_edit.h"
#include "commands/header_edit.h"
#include "commands/memo_edit.h"
#include "commands/record_flags.h"
#include "engine/memo_file.h"
#include "host_unit.h"
#include "hosts/core/host_state.h"
#include "memory_volume.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/mark_set.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "table_bytes.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TableSpec Names() {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 8}, {"NOTES", 'M', 4}};
  spec.records = {RecordBytes().CText("One", 8).I32(8), RecordBytes().CText("Two", 8).I32(9)};
  return spec;
}

class EditFaults : public HostUnit {
 protected:
  void Open(const TableSpec& spec) {
    path = (folder / "t.tbl").string();
    const Bytes bytes = TableBytes(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
    ASSERT_EQ(OpenTable(b->table, b->fileName, 0), 0);
    ASSERT_TRUE(BuildColumns(*b));
    UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
    b->rowMap[0] = 1;
    DrawScreen(*b);
    before = FileBytes(path);
  }
  bool Shown(const std::string& text) const {
    for (const std::string& w : waits)
      if (w.find(text) != std::string::npos) return true;
    return false;
  }
  std::string path, before;
};

// The engine forgets a record whose write failed: a later command that reads
// the record (the clipboard copy does no fresh read of its own) gets the
// stored value, not the edit that never reached the file.
TEST_F(EditFaults, FailedInPlaceWriteLeavesNoUnsavedValue) {
  Open(Names());
  Queue({'Z', 'e', 'd', KEY_ENTER});
  PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
  EXPECT_EQ(EditFieldInPlace(*b, kEditInPlace), kCommandNothing);
  PlatDisarmFaults();
  EXPECT_TRUE(Shown("Cannot read or write a record"));
  EXPECT_EQ(FileBytes(path), before);
  CopyFieldToClipboard(*b);
  EXPECT_EQ(Host().clipboard, "One");
}

TEST_F(EditFaults, FailedHeaderWriteIsReportedAndStaysPending) {
  Open(Names());
  Queue({'8', 'B', KEY_ENTER});
  PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
  EditHeader(*b);
  PlatDisarmFaults();
  EXPECT_TRUE(Shown("Cannot read or write a record"));
  EXPECT_NE(b->table.headerChanged, 0) << "written again at close";
  EXPECT_EQ(FileBytes(path), before);
  CloseTable(b->table);
  EXPECT_EQ(static_cast<uint8_t>(FileBytes(path)[0]), 0x8B);
}

TEST_F(EditFaults, FailedAppendChangesNothing) {
  Open(Names());
  Queue({KEY_SHIFT | KEY_TAB, KEY_ENTER});  // from the first line to Append
  PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
  EXPECT_EQ(EditRecord(*b), kCommandNothing);
  PlatDisarmFaults();
  EXPECT_TRUE(Shown("Cannot read or write a record"));
  EXPECT_EQ(RecordCount(*b), 2u);
  EXPECT_EQ(b->table.bufferedRecord, 0u);
  EXPECT_EQ(b->table.headerChanged, 0);
  EXPECT_EQ(FileBytes(path), before);
}

// Marks the appended record outgrew are dropped, and the marked-only view
// with them.
TEST_F(EditFaults, AppendPastTheMarkCapacityLeavesTheMarkedOnlyView) {
  Open(Names());
  b->marks = static_cast<uint16_t*>(RunAlloc(2));
  b->markCapacity = 16;
  b->marks[0] = 0x8000;
  b->markedCount = 1;
  b->markedOnly = 1;
  Queue({KEY_SHIFT | KEY_TAB, KEY_ENTER});
  EXPECT_EQ(EditRecord(*b), kCommandChanged);
  EXPECT_EQ(RecordCount(*b), 3u);
  EXPECT_EQ(b->markedCount, 0u);
  EXPECT_EQ(b->markedOnly, 0);
  EXPECT_GE(b->markCapacity, RecordCount(*b) + 16);
}

// The editor front end saves a longer text, then every write fails.
std::string editedPath;
int SaveLongerThenFail(void*, const char* oemPath, const char*, uint32_t, int) {
  editedPath = oemPath;
  std::ofstream(oemPath, std::ios::binary) << std::string(200, 'L');
  PlatArmFault(kFaultWrite, 1, kFaultFailAfter);
  return kEditorSaved;
}

TEST_F(EditFaults, FailedMemoWriteBackIsErrorTenAndKeepsTheMemo) {
  MemoBytes memo(2, 64);
  memo.Add("first");
  memo.Add("second");
  const std::string memoPath = (folder / "t.FPT").string();
  std::ofstream(memoPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(memo.bytes().data()), static_cast<std::streamsize>(memo.bytes().size()));
  Open(Names());
  OpenMemo(b->table, b->fileName, nullptr);
  ASSERT_NE(b->table.memoFile, kNoFile);
  Host().frontEnd.runEditor = SaveLongerThenFail;
  b->currentColumn = b->currentColumn->next;  // NOTES
  EditMemo(*b);
  PlatDisarmFaults();
  EXPECT_TRUE(Shown("Cannot copy the memo to or from its temporary file"));
  EXPECT_EQ(FileBytes(memoPath), std::string(memo.bytes().begin(), memo.bytes().end()));
  EXPECT_EQ(FileBytes(path), before);
  ASSERT_FALSE(editedPath.empty());
  EXPECT_FALSE(std::filesystem::exists(editedPath)) << "the temporary file is removed";
}

// Four records, live, deleted, live, deleted: Ctrl+D (a flag of '*') and
// Ctrl+I (' ') over the marked ones write each record whose flag changes,
// once, and no other.
TEST_F(EditFaults, MarkedFlagsWriteOnlyTheRecordsThatChange) {
  const struct {
    char flag;
    std::vector<uint32_t> marked;
    uint32_t writes;
    const char* flags;  // the four flags afterwards
  } cases[] = {
      {'*', {1, 2, 3, 4}, 2, "****"},
      {' ', {1, 2, 3, 4}, 2, "    "},
      {'*', {2, 4}, 0, " * *"},
      {' ', {1, 3}, 0, " * *"},
      {'*', {2, 3}, 1, " ***"},
  };
  TableSpec spec = Names();
  spec.records = {RecordBytes().CText("One", 8).I32(0), RecordBytes().Deleted().CText("Two", 8).I32(0),
                  RecordBytes().CText("Three", 8).I32(0), RecordBytes().Deleted().CText("Four", 8).I32(0)};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("flag '") + c.flag + "', " + std::to_string(c.marked.size()) + " marked");
    CloseTable(b->table);
    DropMarks(*b);
    Open(spec);
    for (uint32_t r : c.marked) SetMark(*b, r);
    PlatArmFault(kFaultWrite, 0, kFaultFailOnce);  // counts the writes from here
    EXPECT_EQ(SetDeletedOnMarked(*b, c.flag), kCommandChanged);
    // The run's first record write carries the header's new date with it.
    EXPECT_EQ(PlatFaultCalls(kFaultWrite), c.writes + (c.writes > 0 ? 1 : 0));
    const std::string file = FileBytes(path);
    std::string flags;
    for (uint32_t r = 0; r < 4; ++r) flags += file[ComputedHeaderLength(spec) + r * ComputedRecordLength(spec)];
    EXPECT_EQ(flags, c.flags);
  }
}

// The editor front end saves a changed text through the file layer (into
// the volume installed).
int SaveChangedText(void*, const char* oemPath, const char*, uint32_t, int) {
  const PlatFile file = PlatFileOpen(oemPath, kFileWrite | kCreateAlways);
  uint32_t done = 0;
  const bool written = PlatFileWrite(file, "changed", 7, &done) && done == 7;
  PlatFileClose(file);
  return written ? kEditorSaved : kEditorNotSaved;
}

// A writable table beside a memo file that opens only for reading: a saved
// change of the memo is refused as read-only (not as a failed copy), and
// neither file changes.
TEST_F(EditFaults, ReadOnlyMemoFileRefusesTheSaveAsReadOnly) {
  MemoBytes memo(2, 64);
  memo.Add("first");
  memo.Add("second");
  MemoryVolume volume;
  path = (folder / "t.tbl").string();
  const std::string memoPath = (folder / "t.FPT").string();
  volume.Put(path, TableBytes(Names()));
  volume.Put(memoPath, memo.bytes());
  volume.SetReadOnly(memoPath);
  std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
  ASSERT_EQ(OpenTable(b->table, b->fileName, 0), kOpenReadWrite);
  OpenMemo(b->table, b->fileName, nullptr);
  ASSERT_NE(b->table.memoFile, kNoFile);
  ASSERT_NE(b->table.memoReadOnly, 0);
  ASSERT_TRUE(BuildColumns(*b));
  UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
  b->rowMap[0] = 1;
  DrawScreen(*b);
  Host().frontEnd.runEditor = SaveChangedText;
  b->currentColumn = b->currentColumn->next;  // NOTES
  EditMemo(*b);
  EXPECT_TRUE(Shown("The table is open for reading only"));
  EXPECT_FALSE(Shown("Cannot copy the memo"));
  EXPECT_EQ(volume.Contents(memoPath), memo.bytes());
  EXPECT_EQ(volume.Contents(path), TableBytes(Names()));
  CloseTable(b->table);
}

}  // namespace
