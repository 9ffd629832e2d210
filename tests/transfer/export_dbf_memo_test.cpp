// The DBF export of tables with memos and the standard-layout choice, called
// as F9 calls the writer: each layout and memo kind exported and read back,
// a system table written in the standard layout value for value, the plans
// and values it refuses, and the pair of files under faults and crashes
// (D1, D5-D10 of the writer; R1-R5 of the file rewrite; W1-W3 of the memo
// writer).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "export_unit.h"
#include "memory_volume.h"
#include "platform/platform.h"
#include "run/settings.h"
#include "screen/code_page_mark.h"
#include "screen/columns.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "transfer/export.h"

namespace {

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string LongText() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + " of a memo that runs over blocks\r\n";
  return text;
}

// A table with memo fields and the memo file it refers to.
struct MemoTable {
  const char* what;
  TableSpec spec;
  Bytes memo;
  const char* memoName;  // beside t.dbf
  const char* newMemo;   // the export's memo file beside out.dbf
};

// NAME, NOTE (memo), QTY and, for FoxPro, a G field: records with a short
// memo, a long one, none, and an empty one.
MemoTable MakeMemoTable(const char* what, uint8_t version, bool standard, int kind, uint16_t blockSize) {
  MemoTable t{what, {}, {}, kind == 2 ? "t.fpt" : "t.dbt", kind == 2 ? "out.fpt" : "out.dbt"};
  MemoBytes memo(kind, blockSize);
  t.spec.version = version;
  t.spec.standard = standard;
  const uint16_t memoLength = standard ? (kind == 2 ? 4 : 10) : 8;
  t.spec.fields = {{"NAME", 'C', 12}, {"NOTE", 'M', memoLength}, {"QTY", 'N', standard ? uint16_t{6} : uint16_t{8}}};
  const bool picture = kind == 2 && standard;
  if (picture) t.spec.fields.push_back({"PIC", 'G', 4});
  const char* texts[] = {"short memo", nullptr, "", nullptr};
  const std::string longText = LongText();
  for (int r = 0; r < 4; ++r) {
    const char* text = r == 1 ? longText.c_str() : texts[r];
    const uint32_t block = text ? memo.Add(text) : 0;
    RecordBytes rec;
    const std::string name = "rec " + std::to_string(r + 1);
    if (standard) rec.Text(name, 12);
    else rec.CText(name, 12);
    if (!standard) rec.I64(block);
    else if (memoLength == 4) rec.Le(block, 4);
    else rec.Text(block ? std::string(10 - std::to_string(block).size(), ' ') + std::to_string(block) : "", 10);
    if (standard) rec.Text("  " + std::to_string(r * 7), 6);
    else rec.I64(-r * 7);
    if (picture) {
      // A picture block: FoxPro block type 0.
      Bytes raw = {0, 0, 0, 0, 0, 0, 0, 3, 'p', 'i', 'c'};
      rec.Le(r == 0 ? memo.AddRaw(raw) : 0, 4);
    }
    t.spec.records.push_back(rec);
  }
  t.memo = memo.bytes();
  return t;
}

std::vector<MemoTable> MemoTables() {
  return {MakeMemoTable("system FoxPro", 0x30, false, 2, 64), MakeMemoTable("system dBase III", 0x83, false, 0, 512),
          MakeMemoTable("standard Visual FoxPro", 0x30, true, 2, 32),
          MakeMemoTable("standard dBase III", 0x83, true, 0, 512),
          MakeMemoTable("standard dBase IV", 0x8B, true, 1, 512)};
}

// The memo text of the current field, or "(none)".
std::string MemoText(DbfTable& t, const std::string& scratch) {
  const int code = ExportMemo(t, scratch.c_str(), nullptr);
  if (code == kMemoNoBlock) return "(none)";
  if (code != kMemoDone) return "(error " + std::to_string(code) + ")";
  std::ifstream in(scratch, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsReference(const DbfTable& t, const FieldDesc& f) {
  return f.type == 'M' || (t.layout == kLayoutStandard && (f.type == 'G' || f.type == 'P'));
}

std::string Digits(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// A value as the comparison takes it: memos by their text; with aligned set,
// without the blanks that only align it (C after its text, numbers before),
// and times by the digits of their date and time.
std::string Value(DbfTable& t, FieldDesc* f, const std::string& scratch, bool aligned) {
  t.currentField = f;
  if (IsReference(t, *f) && !IsFieldNull(t)) return "memo " + MemoText(t, scratch);
  char text[kFieldTextSize];
  std::string value(text, FieldText(t, text, true));
  if (!aligned || value == "Null") return value;
  if (f->type == 'B' || f->type == 'T') return Digits(value);
  if (f->type == 'C') value.erase(value.find_last_not_of(' ') + 1);
  if (f->type == 'N') value.erase(0, value.find_first_not_of(' '));
  return value;
}

// Every record's values, _NullFlags left out.
std::vector<std::vector<std::string>> Values(DbfTable& t, const std::string& scratch, bool aligned) {
  std::vector<std::vector<std::string>> rows;
  for (uint32_t r = 1; r <= t.header.recordCount; ++r) {
    EXPECT_EQ(ReadRecord(t, r), kRecordOk);
    std::vector<std::string> row;
    for (FieldDesc* f = t.firstField; f; f = f->next)
      if (!IsNullFlagsField(*f)) row.push_back(Value(t, f, scratch, aligned));
    rows.push_back(row);
  }
  return rows;
}

class DbfMemoTest : public ExportUnit {
 protected:
  void OpenPair(const MemoTable& t) {
    WriteBytes(t.memoName, t.memo);
    Open(t.spec);
    ASSERT_NE(b->table.memoFile, kNoFile) << t.what;
    ASSERT_EQ(b->table.layout, t.spec.standard ? kLayoutStandard : kLayoutSystem) << t.what;
    b->exportFormat = 2;
  }
  void WriteBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream((folder / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  std::string Scratch() const { return Path("memo.txt"); }
  // Opens the export (the memo file found as for any table).
  bool OpenExport(DbfTable& t) {
    if (OpenFailed(OpenTable(t, TargetPath().c_str(), 1))) return false;
    OpenMemo(t, TargetPath().c_str(), nullptr);
    return true;
  }
  // True when some box the host showed holds the message's first words.
  bool Shown(const std::string& line) const {
    const std::string start = line.substr(0, 30);
    for (const std::string& wait : waits)
      if (wait.find(start) != std::string::npos) return true;
    return false;
  }
  // Closes the table and drops its columns, for the next table of a test.
  void Close() {
    CloseTable(b->table);
    RunFree(b->columns);
    b->columns = nullptr;
  }
};

// Each layout and memo kind: the export is in the same layout and version,
// its memos are in a new memo file beside it with the same texts (a picture
// block keeps its FoxPro block type), every other value reads alike, and
// the source files are byte for byte as they were (D6).
TEST_F(DbfMemoTest, EachLayoutAndMemoKindCopiesTheMemosIntoANewMemoFile) {
  for (const MemoTable& m : MemoTables()) {
    SCOPED_TRACE(m.what);
    OpenPair(m);
    const std::string table = ReadFile(tablePath), memo = ReadFile(Path(m.memoName));
    const auto expected = Values(b->table, Scratch(), false);
    ASSERT_EQ(RunExport(), 0);
    EXPECT_EQ(ReadFile(tablePath), table);
    EXPECT_EQ(ReadFile(Path(m.memoName)), memo);
    ASSERT_TRUE(std::filesystem::exists(Path(m.newMemo)));
    DbfTable t;
    ASSERT_TRUE(OpenExport(t));
    EXPECT_EQ(t.layout, b->table.layout);
    EXPECT_EQ(t.header.version, m.spec.version);
    ASSERT_NE(t.memoFile, kNoFile);
    EXPECT_EQ(Values(t, Scratch(), false), expected);
    if (FieldDesc* pic = FieldAt(t, 3)) {
      ASSERT_EQ(ReadRecord(t, 1), kRecordOk);
      t.currentField = pic;
      const std::string bytes = ReadFile(Path(m.newMemo));
      const size_t at = static_cast<size_t>(MemoBlockNumber(t)) * t.memoBlockSize;
      ASSERT_LT(at + 8, bytes.size());
      EXPECT_EQ(bytes.substr(at, 8), std::string("\0\0\0\0\0\0\0\3", 8)) << "the picture's block type";
    }
    CloseTable(t);
    EXPECT_TRUE(StrayFiles().empty());
    Close();
  }
}

// The new table names the code page of the text it holds (D11): a
// conversion to the screen's OEM page converts the memos too and marks that
// page; a table that names its page by a .cpg (as GDAL writes it, mark 0)
// gives the new table the mark of that page and a .cpg; a UTF-8 table, which
// no mark names, a .cpg "UTF-8".
TEST_F(DbfMemoTest, TheNewTableNamesTheCodePageOfItsText) {
  const int oem = PlatOemCodePage();
  struct Case {
    const char* what;
    uint8_t mark;
    const char* cpg;     // beside t.dbf
    int page;            // of the table's text
    uint8_t conversion;  // exportConversion
    int outPage;         // of the export's text
    const char* outCpg;  // beside out.dbf, "" for none
  } cases[] = {
      {"1252 to Dos", 0x03, nullptr, 1252, 2, oem, ""},
      {"a .cpg of 1251", 0x00, "CP1251", 1251, 0, 1251, "CP1251"},
      {"UTF-8", 0x00, "UTF-8", kPlatUtf8CodePage, 0, kPlatUtf8CodePage, "UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.page == 1251 ? "Пётр" : "café";
    const std::string text = c.page == 1251 ? "Привет, мир" : "déjà vu";
    MemoBytes memo(0, 512);
    TableSpec spec;
    spec.version = 0x83;
    spec.standard = true;
    spec.codePageMark = c.mark;
    spec.fields = {{"NAME", 'C', 12}, {"NOTE", 'M', 10}};
    spec.records = {RecordBytes().Text(InCodePage(c.page, name), 12).Text("         " + std::to_string(memo.Add(InCodePage(c.page, text))), 10)};
    std::filesystem::remove(Path("t.cpg"));
    std::filesystem::remove(Path("out.cpg"));
    if (c.cpg) WriteBytes("t.cpg", Of(c.cpg));
    WriteBytes("t.dbt", memo.bytes());
    Open(spec);
    b->exportFormat = 2;
    ApplyCodePageMark(*b);
    b->exportConversion = c.conversion;
    ASSERT_EQ(RunExport(), 0) << (waits.empty() ? "" : waits.back());
    DbfTable t;
    ASSERT_TRUE(OpenExport(t));
    EXPECT_EQ(t.header.reservedEnd[0], PlatMarkOfCodePage(c.outPage));
    EXPECT_EQ(Values(t, Scratch(), true),
              (std::vector<std::vector<std::string>>{{InCodePage(c.outPage, name), "memo " + InCodePage(c.outPage, text)}}));
    CloseTable(t);
    EXPECT_EQ(std::filesystem::exists(Path("out.cpg")) ? ReadFile(Path("out.cpg")) : "", c.outCpg);
    Close();
  }
}

// Without memo columns no memo file is written, and a file of the memo
// file's name is left as it was (D10); with them hidden the memos of the
// table do not matter either.
TEST_F(DbfMemoTest, WithoutMemoFieldsAFileOfTheMemoNameIsLeftAlone) {
  const MemoTable m = MemoTables()[0];
  OpenPair(m);
  ShowColumns({2});
  WriteBytes(m.newMemo, Of("not a memo file"));
  ASSERT_EQ(RunExport(), 0);
  EXPECT_EQ(ReadFile(Path(m.newMemo)), "not a memo file");
  DbfTable t;
  ASSERT_TRUE(OpenExport(t));
  EXPECT_EQ(t.fieldCount, 1);
  CloseTable(t);
  Close();
}

// A standard table is standard already: the choice changes nothing.
TEST_F(DbfMemoTest, TheStandardChoiceLeavesAStandardTableAsItIs) {
  const MemoTable m = MemoTables()[2];
  OpenPair(m);
  ASSERT_EQ(RunExport(), 0);
  const std::string table = ReadFile(TargetPath()), memo = ReadFile(Path(m.newMemo));
  b->flags |= ExportStandardLayout;
  ASSERT_EQ(RunExport(), 0);
  // The header's update date is the same today.
  EXPECT_EQ(ReadFile(TargetPath()), table);
  EXPECT_EQ(ReadFile(Path(m.newMemo)), memo);
  Close();
}

// A system table with the convertible types; only C, N, D, L and M make a
// dBase III table, any other type or a field that may be null a Visual
// FoxPro one.
struct Conversion {
  const char* what;
  TableSpec spec;
  Bytes memo;
  uint8_t version;
  const char* newMemo;
  std::string types;  // the new table's letters and lengths
};

std::vector<Conversion> Conversions() {
  std::vector<Conversion> cases;
  {
    Conversion c{"dBase III", {}, {}, 0x83, "out.dbt", "C10 N20 N7 D8 L1 M10 C1"};
    MemoBytes memo(2, 64);
    c.spec.version = 0x30;
    c.spec.fields = {{"NAME", 'C', 12}, {"BIG", 'N', 8, 2}, {"QTY", 'N', 7, 2}, {"WHEN", 'D', 8},
                     {"OK", 'L', 1},    {"NOTE", 'M', 8},   {"TINY", 'C', 2}};
    const struct { const char* name; int64_t big; const char* memo; } rows[] = {
        {"Anna", 42, "first memo"},
        {"  lead", INT64_MIN, nullptr},
        {"", INT64_MAX, ""},
        {"full name!", -1, "line one\r\nline two"},
    };
    for (const auto& r : rows) {
      RecordBytes rec;
      rec.CText(r.name, 12).I64(r.big).Text("  12.50", 7).Text("20240229", 8).Text("T", 1);
      rec.I64(r.memo ? memo.Add(r.memo) : 0).CText("", 2);
      c.spec.records.push_back(rec);
    }
    c.memo = memo.bytes();
    cases.push_back(c);
  }
  {
    Conversion c{"Visual FoxPro", {}, {}, 0x30, "out.fpt", "C10 T8 T8 T8 I4 Y8 N20 N5 V6 M4 01"};
    MemoBytes memo(0, 512);
    c.spec.version = 0x83;
    // NOTE is four bytes shorter in the new table, right before its _NullFlags;
    // DONE, a T of 14 digits, six bytes shorter.
    c.spec.fields = {{"NAME", 'C', 12}, {"SEEN", 'B', 8}, {"STAMP", 'T', 8},   {"DONE", 'T', 14},
                     {"CODE", 'I', 4},  {"PRICE", 'Y', 8}, {"BIG", 'N', 8, 0, 0x02}, {"RATE", 'N', 5, 1, 0x02},
                     {"TAG", 'V', 6},   {"NOTE", 'M', 8},  NullFlagsSpec(1)};
    const struct { double seen; bool null; const char* memo; const char* done; } rows[] = {
        {1.7e9 + 0.25, false, "vfp memo", "20240229235959"},
        {0.0, true, nullptr, "              "},
        {86399.5, false, "", "19991231000001"}};
    for (const auto& r : rows) {
      RecordBytes rec;
      rec.CText("x", 12).F64(r.seen).Le(2460000, 4).Le(3600000, 4).Text(r.done, 14).I32(-7).I64(-12345);
      rec.I64(99).Text(" 3.5", 5).Text("ab   ", 5).Raw({2}).I64(r.memo ? memo.Add(r.memo) : 0);
      // BIG's null bit is bit 0, RATE's bit 1, TAG's length bit bit 2.
      rec.Raw({static_cast<uint8_t>(0x04 | (r.null ? 0x03 : 0))});
      c.spec.records.push_back(rec);
    }
    c.memo = memo.bytes();
    cases.push_back(c);
  }
  return cases;
}

std::string Types(const DbfTable& t) {
  std::string s;
  for (const FieldDesc* f = t.firstField; f; f = f->next)
    s += (s.empty() ? "" : " ") + std::string(1, static_cast<char>(f->type)) + std::to_string(f->length);
  return s;
}

// Every value of the system table reads back from the standard one with the
// same text (but for the blanks that align it) and every memo with the same
// text, in the version the types call for, with a memo file of its kind.
TEST_F(DbfMemoTest, ASystemTableInTheStandardLayoutReadsBackValueForValue) {
  for (const Conversion& c : Conversions()) {
    SCOPED_TRACE(c.what);
    WriteBytes(c.spec.version == 0x30 ? "t.fpt" : "t.dbt", c.memo);
    Open(c.spec);
    ASSERT_EQ(b->table.layout, kLayoutSystem);
    ASSERT_NE(b->table.memoFile, kNoFile);
    b->exportFormat = 2;
    b->flags |= ExportStandardLayout;
    const auto expected = Values(b->table, Scratch(), true);
    ASSERT_EQ(RunExport(), 0);
    DbfTable t;
    ASSERT_TRUE(OpenExport(t));
    EXPECT_EQ(t.layout, kLayoutStandard) << "read as standard when it opens";
    EXPECT_EQ(t.header.version, c.version);
    EXPECT_EQ(Types(t), c.types);
    ASSERT_NE(t.memoFile, kNoFile);
    EXPECT_TRUE(std::filesystem::exists(Path(c.newMemo)));
    EXPECT_EQ(Values(t, Scratch(), true), expected);
    // The grid shows every value whole: no text is wider than its column.
    for (uint32_t r = 1; r <= t.header.recordCount; ++r) {
      ASSERT_EQ(ReadRecord(t, r), kRecordOk);
      for (FieldDesc* f = t.firstField; f; f = f->next) {
        t.currentField = f;
        char text[kFieldTextSize];
        EXPECT_LE(FieldText(t, text, true), FieldDisplayWidth(t)) << f->name << " of record " << r;
      }
    }
    CloseTable(t);
    Close();
    std::filesystem::remove(Path(c.newMemo));
  }
}

// Refused before anything is written (D5), or when a value comes that the
// new table cannot hold (D6): the box says which, the old pair stands and
// no temporary file is left.
TEST_F(DbfMemoTest, RefusalsLeaveTheOldPairAndSayWhy) {
  struct Case {
    const char* what;
    std::vector<FieldSpec> fields;
    Bytes record;
    std::vector<std::string> memos;  // FoxPro memos of blocks 8, 9, …
    bool standard;                   // the standard-layout choice
    const char* version;             // the version the dialog names, or null
    int message;
    const char* field;
  };
  const std::vector<Case> cases = {
      {"a C over 255 for dBase III", {{"WIDE", 'C', 300}}, RecordBytes().CText("w", 300), {}, true, nullptr,
       MExportWideText, "WIDE"},
      {"an N over 255 bytes", {{"LONG", 'N', 300}, {"CODE", 'I', 4}}, RecordBytes().Text("1", 300).I32(1), {},
       true, nullptr, MExportFieldTooLong, "LONG"},
      {"a G field of the system's layout", {{"PIC", 'G', 8}}, RecordBytes().I64(0), {}, true, nullptr,
       MExportNoStandardForm, "PIC"},
      {"memo fields for a version without memo", {{"NOTE", 'M', 8}}, RecordBytes().I64(8), {"text"}, false, "03",
       MExportNoMemoVersion, nullptr},
      {"a B that is no time", {{"SEEN", 'B', 8}}, RecordBytes().F64(-5.0), {}, true, nullptr, MExportBadTime,
       "SEEN"},
      {"a T of digits that name no time", {{"DONE", 'T', 14}}, RecordBytes().Text("20231399000000", 14), {}, true,
       nullptr, MExportBadTime, "DONE"},
      {"a memo with 1Ah for dBase III", {{"NOTE", 'M', 8}}, RecordBytes().I64(8), {"a\x1A" "b"}, true, nullptr,
       MExportMemoEndByte, "NOTE"},
      {"a memo past the memo file", {{"NOTE", 'M', 8}}, RecordBytes().I64(99), {"text"}, false, nullptr,
       MExportMemoUnread, "NOTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableSpec spec;
    spec.version = 0x30;
    spec.fields = c.fields;
    spec.records = {c.record};
    MemoBytes memo(2, 64);
    for (const std::string& text : c.memos) memo.Add(text);
    WriteBytes("t.fpt", memo.bytes());
    Open(spec);
    b->exportFormat = 2;
    b->flags = c.standard ? (b->flags | ExportStandardLayout) : (b->flags & ~ExportStandardLayout);
    b->flags = c.version ? (b->flags | ExportVersion) : (b->flags & ~ExportVersion);
    if (c.version) std::memcpy(b->exportVersion, c.version, 2);
    WriteBytes("out.dbf", Of("old table"));
    WriteBytes("out.dbt", Of("old dbt"));
    WriteBytes("out.fpt", Of("old fpt"));
    ResumeInput();
    waits.clear();
    EXPECT_EQ(RunExport(), 1);
    char line[256];
    if (c.message == MExportNoMemoVersion) std::snprintf(line, sizeof line, Msg(c.message), 3u);
    else if (c.message >= MExportBadTime) std::snprintf(line, sizeof line, Msg(c.message), 1u, c.field);
    else std::snprintf(line, sizeof line, Msg(c.message), c.field);
    EXPECT_TRUE(Shown(line)) << line;
    EXPECT_EQ(ReadFile(Path("out.dbf")), "old table");
    EXPECT_EQ(ReadFile(Path("out.dbt")), "old dbt");
    EXPECT_EQ(ReadFile(Path("out.fpt")), "old fpt");
    EXPECT_TRUE(StrayFiles().empty());
    Close();
  }
}

}  // namespace
