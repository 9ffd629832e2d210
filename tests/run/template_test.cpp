// View templates called directly on a Browser with a real table: the records
// a save writes and what a load brings back, the hostile files that must take
// the failure path (V3–V5), the save's failures under the fault seam (V1, V2,
// R3–R5), and where the file lies on POSIX.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/date_text.h"
#include "engine/dbf_table.h"
#include "file_bytes.h"
#include "host_unit.h"
#include "run/settings.h"
#include "run/template_path.h"
#include "run/view_template.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "table_bytes.h"

namespace fs = std::filesystem;

namespace {

// One record of a template file.
struct Rec {
  int tag;
  std::string data;
};

std::vector<Rec> Parse(const std::string& bytes) {
  std::vector<Rec> recs;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    const int tag = p[0] | p[1] << 8;
    const size_t length = p[2] | p[3] << 8;
    recs.push_back({tag, bytes.substr(at + 4, length)});
    at += 4 + length;
  }
  return recs;
}

std::string Join(const std::vector<Rec>& recs) {
  std::string out;
  for (const Rec& r : recs) {
    const size_t n = r.data.size();
    out += {static_cast<char>(r.tag), static_cast<char>(r.tag >> 8), static_cast<char>(n), static_cast<char>(n >> 8)};
    out += r.data;
  }
  return out;
}

Rec& First(std::vector<Rec>& recs, int tag) {
  for (Rec& r : recs)
    if (r.tag == tag) return r;
  ADD_FAILURE() << "no tag " << tag;
  return recs.front();
}

void Put16(std::string& data, size_t at, int value) {
  data[at] = static_cast<char>(value);
  data[at + 1] = static_cast<char>(value >> 8);
}

std::vector<int> Tags(const std::vector<Rec>& recs) {
  std::vector<int> tags;
  for (const Rec& r : recs) tags.push_back(r.tag);
  return tags;
}

// Five fields A … E; the table lies in the fixture's folder and the Browser
// names it by its full path.
TableSpec FiveFields(int records) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"A", 'C', 10}, {"B", 'N', 5}, {"C", 'C', 8}, {"D", 'D', 8}, {"E", 'C', 30}};
  for (int i = 1; i <= records; ++i)
    spec.records.push_back(RecordBytes()
                               .CText("a" + std::to_string(i), 10)
                               .Text("   12", 5)
                               .CText("c", 8)
                               .Text("20240131", 8)
                               .CText("a long text in the last column", 30));
  return spec;
}

class TemplateUnit : public HostUnit {
 protected:
  void Open(const TableSpec& spec) {
    const std::string path = (folder / "t.dbf").string();
    const Bytes bytes = TableBytes(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
    ASSERT_EQ(OpenTable(b->table, b->fileName, 0), 0);
    b->search.maskChars[0] = '?';
    b->search.maskChars[1] = '%';
    LoadSettings(*b, 0);  // first use: default masks
    ASSERT_TRUE(BuildColumns(*b));
    UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
    b->flags |= ExportHeader | ExportSkipDeleted;
    b->rowMap[0] = 1;
    b->startFlags = b->flags;
    DrawScreen(*b);
  }

  std::string TemplateFile() const {
    char path[kPathMax];
    EXPECT_TRUE(TemplatePath(*b, path));
    return path;
  }

  // Shown three (C, D, E) and hidden two (A, then B), with a window, search,
  // conditions, flags and a mask of its own.
  void ArrangeView() {
    HideColumn(*b);  // A
    DrawGrid(*b);
    HideColumn(*b);  // B
    DrawGrid(*b);
    ColumnDesc& c = b->columns[2];
    c.width = 7;
    std::strcpy(b->columns[3].title, "RENAMED");
    b->columns[4].textOffset = 3;
    b->currentPos = 1;
    b->rowMap[0] = 3;
    b->cursorRow = 1;
    std::strcpy(b->search.searchText, "ab%c%");
    std::strcpy(b->search.searchKey, "AB%C%");
    std::strcpy(b->search.replaceText, "x%");
    b->search.searchLength = 5;
    b->search.matchStart = 4;
    b->search.continueOffset = 2;
    b->search.searchRunCount = 0;  // wrong on purpose: the load recounts
    b->condition.combinator = 2;
    b->condition.conditionField[1] = 4;
    b->condition.conditionOperator[1] = 5;
    std::strcpy(b->condition.conditionText[1], "long");
    b->flags |= SearchInvert | ReplaceRunning;
    CompileMask("yyyy-mm-dd", compiledMasks[kMaskDate]);
  }

  // The default view the load starts from (as after start-up).
  void FreshView() {
    std::memset(b->columns, 0, sizeof(ColumnDesc) * b->table.fieldCount);
    ResetColumns(*b);
    b->rowMap[0] = 1;
    b->flags = b->startFlags;
    std::memset(&b->search, 0, sizeof b->search);
    std::memset(&b->condition, 0, sizeof b->condition);
  }

  // A valid template of the arranged view, as bytes.
  std::string SavedView() {
    ArrangeView();
    EXPECT_TRUE(SaveTemplate(*b, kSaveAutomatic));
    const std::string bytes = FileBytes(TemplateFile());
    CompileMask("dd/mm/yyyy", compiledMasks[kMaskDate]);
    FreshView();
    return bytes;
  }

  // The shown list from its head; a list that runs on past the field count
  // (a cycle) ends with -1.
  std::vector<int> ShownFields() const {
    std::vector<int> fields;
    for (const ColumnDesc* c = ShownHead(*b); c; c = c->next) {
      if (fields.size() == b->table.fieldCount) return fields.push_back(-1), fields;
      fields.push_back(c->fieldIndex);
    }
    return fields;
  }

  bool IsDefaultView() const {
    if (ShownFields() != std::vector<int>{0, 1, 2, 3, 4} || b->hiddenCount != 0 || b->hiddenTail) return false;
    for (int i = 0; i < 5; ++i)
      if (b->columns[i].textOffset != 0 || std::strlen(b->columns[i].title) != 1) return false;
    return b->currentPos == 0 && b->cursorRow == 0 && b->rowMap[0] == 1;
  }
};

TEST_F(TemplateUnit, SaveWritesEveryRecordInOrderAndLoadBringsTheViewBack) {
  Open(FiveFields(5));
  ArrangeView();
  ASSERT_TRUE(SaveTemplate(*b, kSaveAutomatic));
  const std::vector<Rec> recs = Parse(FileBytes(TemplateFile()));
  EXPECT_EQ(Tags(recs), (std::vector<int>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 9999}));
  const std::vector<size_t> lengths = {8, 0, 42, 42, 42, 42, 42, 8, 8, 8, 782, 1034, 8, 32, 32, 32, 32, 32, 32, 8, 0};
  for (size_t i = 0; i < recs.size() && i < lengths.size(); ++i) EXPECT_EQ(recs[i].data.size(), lengths[i]) << i;
  // Hidden columns newest first: B, then A; each column record names its
  // field at offset 10, the links are written as zero.
  EXPECT_EQ(recs[5].data[10], 1);
  EXPECT_EQ(recs[6].data[10], 0);
  EXPECT_EQ(recs[2].data.substr(0, 8), std::string(8, '\0'));
  EXPECT_EQ(recs[0].data, std::string("\5\0\0\0\0\0\0\0", 8));

  CompileMask("dd/mm/yyyy", compiledMasks[kMaskDate]);
  BuildEditTemplates();
  FreshView();
  LoadTemplate(*b);
  EXPECT_EQ(ShownFields(), (std::vector<int>{2, 3, 4}));
  ASSERT_NE(b->hiddenTail, nullptr);
  EXPECT_EQ(b->hiddenTail->fieldIndex, 0) << "B was saved first, so A is appended last";
  ASSERT_NE(b->hiddenTail->prev, nullptr);
  EXPECT_EQ(b->hiddenTail->prev->fieldIndex, 1);
  EXPECT_EQ(b->hiddenCount, 2);
  EXPECT_EQ(b->columns[2].width, 7);
  EXPECT_STREQ(b->columns[3].title, "RENAMED");
  EXPECT_EQ(b->columns[4].textOffset, 3);
  EXPECT_EQ(b->currentPos, 1);
  EXPECT_EQ(b->rowMap[0], 3u);
  EXPECT_EQ(b->cursorRow, 1);
  EXPECT_STREQ(b->search.searchText, "ab%c%");
  EXPECT_STREQ(b->search.replaceText, "x%");
  EXPECT_EQ(b->search.searchLength, 5);
  EXPECT_EQ(b->search.searchRunCount, 2) << "counted from the text";
  EXPECT_EQ(b->search.replaceRunCount, 1);
  EXPECT_EQ(b->search.matchStart, 0);
  EXPECT_EQ(b->search.continueOffset, 0);
  EXPECT_EQ(b->condition.combinator, 2);
  EXPECT_EQ(b->condition.conditionField[1], 4);
  EXPECT_EQ(b->condition.conditionOperator[1], 5);
  EXPECT_STREQ(b->condition.conditionText[1], "long");
  EXPECT_TRUE(b->flags & SearchInvert);
  EXPECT_FALSE(b->flags & ReplaceRunning) << "a replace run never comes back";
  EXPECT_STREQ(dateEditTemplate, "9999-99-99") << "the edit template follows the loaded D_fmt";
  EXPECT_TRUE(fs::exists(TemplateFile()));
  DrawScreen(*b);
  EXPECT_EQ(b->currentColumn, &b->columns[3]);
}

TEST_F(TemplateUnit, UnknownRecordIsSkippedByItsLength) {
  Open(FiveFields(5));
  std::vector<Rec> recs = Parse(SavedView());
  recs.insert(recs.begin() + 8, Rec{20, std::string("\x09\x00\x00\x00\x2A\x00", 6)});
  WriteFileBytes(TemplateFile(), Join(recs));
  LoadTemplate(*b);
  EXPECT_EQ(ShownFields(), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(fs::exists(TemplateFile()));
}

// V3: a column of either end of the width range, 2 and 1032, loads (the
// hostile files hold the widths just outside it).
TEST_F(TemplateUnit, ColumnWidthsAtBothEndsOfTheRangeLoad) {
  Open(FiveFields(5));
  const std::string valid = SavedView();
  for (const int width : {2, 1032}) {
    SCOPED_TRACE(width);
    std::vector<Rec> recs = Parse(valid);
    Put16(First(recs, 2).data, 8, width);  // C, the first shown column
    WriteFileBytes(TemplateFile(), Join(recs));
    FreshView();
    LoadTemplate(*b);
    EXPECT_TRUE(fs::exists(TemplateFile()));
    EXPECT_EQ(ShownFields(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(b->columns[2].width, width);
  }
}

// Found by fuzzing: a code-table number of -2^31 (from a template or the
// registry) named no host table by computing its index as number - 1, an
// overflow. Only a positive number names a host table; any other falls back
// to the table's Windows code page.
TEST_F(TemplateUnit, CodeTableNumberAtTheLowestIntegerFallsBackToWindows) {
  Open(FiveFields(5));
  std::vector<Rec> recs = Parse(SavedView());
  First(recs, 16).data = std::string("\0\0\0\x80\0\0\0\0", 8);
  WriteFileBytes(TemplateFile(), Join(recs));
  LoadTemplate(*b);
  EXPECT_EQ(b->codeTableNumber, 0);
  EXPECT_STREQ(codeLabel, " Win");
  EXPECT_TRUE(fs::exists(TemplateFile()));
}

// A position counted from a first column that is not the head, a cursor row
// below the grid: both are brought inside the 80 × 25 screen.
TEST_F(TemplateUnit, PositionAndCursorRowBeyondTheScreenAreBroughtInside) {
  Open(FiveFields(30));
  std::vector<Rec> recs = Parse(SavedView());
  First(recs, 4).data = std::string("\x28\0\0\0\0\0\0\0", 8);  // currentPos 40
  First(recs, 6).data = std::string("\x32\0\0\0\0\0\0\0", 8);  // cursorRow 50
  WriteFileBytes(TemplateFile(), Join(recs));
  LoadTemplate(*b);
  EXPECT_EQ(b->currentPos, 2) << "C (7), D (11) and E (31) fit from x 2";
  EXPECT_EQ(b->cursorRow, 21) << "the last of the 22 grid rows";
  DrawScreen(*b);
  EXPECT_EQ(b->currentColumn, &b->columns[4]);
}

// The grid itself: a position past the columns it draws (the list got
// shorter, or a position taken from elsewhere) makes the last drawn column
// current instead of leaving none.
TEST_F(TemplateUnit, GridMakesTheLastDrawnColumnCurrentWhenNoPositionMatches) {
  Open(FiveFields(5));
  for (const int position : {5, 40, -1}) {
    b->currentPos = static_cast<int16_t>(position);
    b->currentColumn = nullptr;
    DrawGrid(*b);
    ASSERT_NE(b->currentColumn, nullptr) << position;
    EXPECT_EQ(b->currentColumn, b->lastVisible) << position;
    EXPECT_EQ(b->currentPos, 4) << position;
  }
}

struct Hostile {
  const char* what;
  std::function<std::string(std::vector<Rec>&, const std::string&)> make;
  int refusedMask = -1;  // the slot whose refused mask must keep the settings' one
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.what; }

// Edits one record's data and joins the file again.
Hostile Edit(const char* what, int tag, std::function<void(std::string&)> edit) {
  return {what, [tag, edit](std::vector<Rec>& recs, const std::string&) {
            edit(First(recs, tag).data);
            return Join(recs);
          }};
}

// Cuts the valid file to its first n bytes.
Hostile Cut(const char* what, size_t n) {
  return {what, [n](std::vector<Rec>&, const std::string& valid) { return valid.substr(0, n); }};
}

// A refused mask of tag `tag`, which stands for slot `slot`.
Hostile MaskEdit(const char* what, int tag, int slot, std::function<void(std::string&)> edit) {
  Hostile h = Edit(what, tag, std::move(edit));
  h.refusedMask = slot;
  return h;
}

Hostile Records(const char* what, std::function<void(std::vector<Rec>&)> edit) {
  return {what, [edit](std::vector<Rec>& recs, const std::string&) {
            edit(recs);
            return Join(recs);
          }};
}

// Byte offsets inside the records: column width 8, field 10, text offset 12,
// title 16; search texts 14, 270, 526; condition operators 6 and 8, texts 10
// and 266.
const Hostile kHostile[] = {
    Edit("the table has another field count", 0, [](std::string& d) { d[0] = 6; }),
    Edit("the second word of tag 0 is not zero", 0, [](std::string& d) { d[4] = 1; }),
    Records("tag 0 is not first", [](std::vector<Rec>& r) { std::swap(r[0], r[1]); }),
    Records("a column before the reset", [](std::vector<Rec>& r) { std::swap(r[1], r[2]); }),
    Cut("cut after the shown columns", 4 + 8 + 4 + 3 * 46),
    Cut("cut inside a column record", 4 + 8 + 4 + 46 + 20),
    Records("the end record missing", [](std::vector<Rec>& r) { r.pop_back(); }),
    Edit("a known tag with another length", 4, [](std::string& d) { d.resize(4); }),
    Edit("field index out of range", 2, [](std::string& d) { Put16(d, 10, 5); }),
    Edit("negative field index", 2, [](std::string& d) { Put16(d, 10, -1); }),
    Records("a field shown twice", [](std::vector<Rec>& r) { r[3].data = r[2].data; }),
    Records("a field shown and hidden", [](std::vector<Rec>& r) { r[5].data = r[2].data; }),
    Records("a field in neither list", [](std::vector<Rec>& r) { r.erase(r.begin() + 6); }),
    Records("no column shown", [](std::vector<Rec>& r) {
      for (int i = 2; i <= 4; ++i) r[i].tag = 3;
    }),
    Edit("a title without terminator", 2, [](std::string& d) { std::memset(&d[16], 'T', 26); }),
    Edit("width 1", 2, [](std::string& d) { Put16(d, 8, 1); }),
    Edit("width 1033", 2, [](std::string& d) { Put16(d, 8, 1033); }),
    Edit("negative width", 2, [](std::string& d) { Put16(d, 8, -20); }),
    Edit("negative text offset", 2, [](std::string& d) { Put16(d, 12, -1); }),
    Edit("top record 0", 5, [](std::string& d) { d.assign(8, '\0'); }),
    Edit("negative cursor row", 6, [](std::string& d) { d.assign(8, '\xFF'); }),
    Edit("search text without terminator", 7, [](std::string& d) { std::memset(&d[14], 'x', 256); }),
    Edit("search key without terminator", 7, [](std::string& d) { std::memset(&d[270], 'x', 256); }),
    Edit("replace text without terminator", 7, [](std::string& d) { std::memset(&d[526], 'x', 256); }),
    Edit("combinator 5", 8, [](std::string& d) { Put16(d, 0, 5); }),
    Edit("condition field beyond the table", 8, [](std::string& d) { Put16(d, 4, 5); }),
    Edit("operator 8", 8, [](std::string& d) { Put16(d, 6, 8); }),
    Edit("condition text without terminator", 8, [](std::string& d) { std::memset(&d[266], 'x', 256); }),
    MaskEdit("mask without terminator", 10, kMaskDate, [](std::string& d) { d.assign(32, '/'); }),
    MaskEdit("mask token with a digit count no keyword has", 10, kMaskDate,
             [](std::string& d) { d.assign("\x01\x0F", 2).resize(32); }),
    MaskEdit("mask token of kind 7", 11, kMaskDateTime, [](std::string& d) { d.assign("\x01\x72", 2).resize(32); }),
    MaskEdit("mask token cut by the end of the slot", 15, kMaskDateTimeView, [](std::string& d) {
      d.assign(31, '-');
      d += '\x01';
    }),
    Cut("an empty file", 0),
};

class HostileTemplate : public TemplateUnit, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileTemplate, IsDeletedAndTheDefaultViewStands) {
  Open(FiveFields(5));
  const std::string valid = SavedView();
  std::vector<Rec> recs = Parse(valid);
  const std::string bytes = GetParam().make(recs, valid);
  WriteFileBytes(TemplateFile(), bytes);
  uint8_t masks[kMaskSlotCount][kMaskSize];
  std::memcpy(masks, compiledMasks, sizeof masks);

  LoadTemplate(*b);
  EXPECT_FALSE(fs::exists(TemplateFile()));
  EXPECT_TRUE(IsDefaultView());
  EXPECT_EQ(b->flags, b->startFlags);
  if (const int slot = GetParam().refusedMask; slot >= 0)
    EXPECT_EQ(std::memcmp(masks[slot], compiledMasks[slot], kMaskSize), 0) << "the settings' mask stays";
  DrawScreen(*b);
  EXPECT_NE(b->currentColumn, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTemplate, ::testing::ValuesIn(kHostile));

// V1, V2 with R3 and R5: the k-th write, the flush or the replace fails; the
// old template stays whole and no temporary file is left beside it.
struct SaveFault {
  const char* what;
  int kind;
  int mode;
};

void PrintTo(const SaveFault& f, std::ostream* os) { *os << f.what; }

class SaveFaults : public TemplateUnit, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFaults, KeepTheOldTemplateAndLeaveNoTemporaryFile) {
  Open(FiveFields(5));
  const std::string old = SavedView();
  ArrangeView();
  b->columns[2].width = 9;  // a save would change the file
  PlatArmFault(GetParam().kind, 1, GetParam().mode);
  EXPECT_FALSE(SaveTemplate(*b, kSaveAutomatic));
  PlatDisarmFaults();
  EXPECT_EQ(FileBytes(TemplateFile()), old);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(TemplateFile()).parent_path())) {
    ++files;
    (void)entry;
  }
  EXPECT_EQ(files, 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaults, ::testing::Values(
    SaveFault{"write fails", kFaultWrite, kFaultFailOnce},
    SaveFault{"write comes up short", kFaultWrite, kFaultShortOnce},
    SaveFault{"flush fails", kFaultFlush, kFaultFailOnce},
    SaveFault{"replace fails", kFaultRename, kFaultFailOnce}));

bool SawText(const std::string& text) {
  for (const std::string& w : HostUnit::waits)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

// V2: the interactive save and the save at close report a failure; only the
// interactive save confirms a success; the automatic save says nothing.
TEST_F(TemplateUnit, SavesTellTheirOutcomeByMode) {
  Open(FiveFields(5));
  struct Case {
    int mode;
    bool fail;
    const char* seen;
  } cases[] = {
      {kSaveInteractive, false, "The view template has been saved"},
      {kSaveInteractive, true, "Cannot write the view template"},
      {kSaveAtClose, true, "Cannot write the view template"},
      {kSaveAtClose, false, nullptr},
      {kSaveAutomatic, true, nullptr},
  };
  for (const Case& c : cases) {
    waits.clear();
    if (c.fail) PlatArmFault(kFaultWrite, 1, kFaultFailAfter);
    EXPECT_EQ(SaveTemplate(*b, c.mode), !c.fail);
    PlatDisarmFaults();
    if (c.seen) {
      EXPECT_TRUE(SawText(c.seen)) << c.mode << " " << c.fail;
    } else {
      EXPECT_FALSE(SawText("view template")) << "no box: mode " << c.mode << " " << c.fail;
    }
    if (c.fail) EXPECT_FALSE(SawText("has been saved"));
  }
}

TEST_F(TemplateUnit, DeleteRemovesTheFile) {
  Open(FiveFields(5));
  ASSERT_TRUE(SaveTemplate(*b, kSaveAutomatic));
  ASSERT_TRUE(fs::exists(TemplateFile()));
  DeleteTemplate(*b);
  EXPECT_FALSE(fs::exists(TemplateFile()));
}

// Where a template lies on POSIX: one hidden file per table path in the
// user's data folder, made when missing.
class TemplatePlace : public BrowseUnit {
 protected:
  void SetUp() override {
    BrowseUnit::SetUp();
    if (const char* home = std::getenv("HOME")) home_ = home;
  }
  void TearDown() override {
    ::setenv("HOME", home_.c_str(), 1);
    BrowseUnit::TearDown();
  }
  std::string PathOf(const char* table) {
    std::snprintf(b->fileName, sizeof b->fileName, "%s", table);
    char path[kPathMax] = "";
    return TemplatePath(*b, path) ? path : "(none)";
  }

 private:
  std::string home_;
};

TEST_F(TemplatePlace, TablePathsFoldIntoOneHiddenNameInTheDataFolder) {
  const std::string data = (folder / "data" / "tabulor" / "templates").string();
  EXPECT_FALSE(fs::exists(data));
  struct Case {
    const char* table;
    std::string expected;
  } cases[] = {
      {"t.dbf", data + "/.t.tpl"},
      {"t", data + "/.t.tpl"},
      {"/srv/old.data/t.dbf", data + "/.%2Fsrv%2Fold.data%2Ft.tpl"},
      {"/srv/old.data/t", data + "/.%2Fsrv%2Fold.data%2Ft.tpl"},
      {"sub/100%.dbf", data + "/.sub%2F100%25.tpl"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathOf(c.table), c.expected) << c.table;
  EXPECT_TRUE(fs::is_directory(data)) << "made when missing";
  EXPECT_EQ(PathOf(("/" + std::string(240, 'x') + ".dbf").c_str()), "(none)") << "too long for 260";

  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", folder.c_str(), 1);
  EXPECT_EQ(PathOf("t.dbf"), (folder / ".local/share/tabulor/templates/.t.tpl").string());
}

}  // namespace
