// The import called directly on a browse state: which fields take the
// source's bytes and bits, which their values as text (other lengths or
// decimals, the other layout) and how values the table cannot hold are
// asked about, memo texts copied through the memo write-back,
// the window and the marks afterwards, and the k-th read, write or seek
// failing for every k: the table and memo file then hold exactly the records
// completed before the failure, counted by the header (invariants I1-I6 of
// import.cpp), and no scratch file is left.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/byte_order.h"
#include "engine/dbf_table.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "platform/platform.h"
#include "screen/code_tables.h"
#include "screen/mark_set.h"
#include "transfer/import.h"
#include "transfer_unit.h"

namespace {

constexpr uint16_t kBlock = 64;

class ImportUnit : public TransferUnit {
 protected:
  // The import of s.dbf (or another source of the folder), its path typed
  // into the input box; then the keys for the boxes that follow (after the
  // meter's polling).
  CommandResult Import(const std::vector<int>& then = {}, const char* name = "s.dbf") {
    std::vector<int> keys;
    for (char c : (folder / name).string()) keys.push_back(static_cast<unsigned char>(c));
    keys.push_back(KEY_ENTER);
    Queue(keys);
    QueueForBox(then);
    waits.clear();
    return ImportRecords(*b);
  }
  // The edit text of field index of record n of the open table, without
  // blanks at its end.
  std::string EditText(uint32_t n, uint32_t index) {
    EXPECT_EQ(ReadRecord(b->table, n), kRecordOk);
    b->table.currentField = FieldAt(b->table, index);
    char text[kEditTextSize];
    std::string edit(text, FieldEditText(b->table, text));
    return edit.substr(0, edit.find_last_not_of(' ') + 1);
  }
  // True when some box shown during the last import held every one of texts.
  bool Shown(std::initializer_list<const char*> texts) const {
    for (const std::string& wait : waits) {
      bool all = true;
      for (const char* t : texts) all = all && wait.find(t) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  // The text of field index of record n of the open table ("Null" shown).
  std::string Text(uint32_t n, uint32_t index) {
    EXPECT_EQ(ReadRecord(b->table, n), kRecordOk);
    b->table.currentField = FieldAt(b->table, index);
    char text[kFieldTextSize];
    FieldText(b->table, text, true);
    return text;
  }
  // The memo text of field index of record n, through the memo reader.
  std::string Memo(uint32_t n, uint32_t index) {
    EXPECT_EQ(ReadRecord(b->table, n), kRecordOk);
    b->table.currentField = FieldAt(b->table, index);
    const std::string out = (folder / "memo.txt").string();
    if (ExportMemo(b->table, out.c_str(), nullptr) != kMemoDone) return "<none>";
    const Bytes bytes = Contents("memo.txt");
    std::filesystem::remove(out);
    return std::string(bytes.begin(), bytes.end());
  }
  // The open table (with the records and memo file target gives) and the
  // source with its memo file.
  void OpenWithSource(const TableSpec& target, const Bytes& targetMemo, const TableSpec& source,
                      const Bytes& sourceMemo) {
    Write("s.dbf", TableBytes(source));
    Write("s.FPT", sourceMemo);
    Open(target, targetMemo);
  }
};

// The open table: two records, a nullable N, a memo, a nullable V.
TableSpec Target(MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 5, 0, 0x02}, {"NOTE", 'M', 4}, {"TAG", 'V', 6, 0, 0x02},
                 NullFlagsSpec(1)};
  for (int i = 1; i <= 2; ++i)
    spec.records.push_back(RecordBytes()
                               .CText("Old " + std::to_string(i), 12)
                               .Text(std::to_string(i), 5)
                               .I32(memo.Add("old memo " + std::to_string(i)))
                               .Text("t", 6)
                               .Raw({0}));
  return spec;
}

// The source: the same fields in another order, so that their null and
// length bits sit elsewhere, one field more, and four records: the second
// deleted, the third without a memo.
TableSpec Source(MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"EXTRA", 'L', 1, 0, 0x02}, {"TAG", 'V', 6, 0, 0x02}, {"NOTE", 'M', 4},
                 {"QTY", 'N', 5, 0, 0x02},   {"NAME", 'C', 12},        NullFlagsSpec(1)};
  // Bits: EXTRA null 0x01, TAG length 0x02 and null 0x04, QTY null 0x08.
  const char* memos[] = {"alpha", "beta", nullptr, "gamma"};
  const uint8_t flags[] = {0x08, 0x02, 0x04, 0x00};
  for (int i = 0; i < 4; ++i) {
    RecordBytes r;
    if (i == 1) r.Deleted();
    r.Text("T", 1).Text("abc", 5).Raw({3}).I32(memos[i] ? static_cast<int32_t>(memo.Add(memos[i])) : 0);
    r.Text(std::to_string(10 * (i + 1)), 5).CText("New " + std::to_string(i + 1), 12).Raw({flags[i]});
    spec.records.push_back(r);
  }
  return spec;
}

uint32_t CountOf(const Bytes& table) { return GetLe32(table.data() + 4); }

TEST_F(ImportUnit, MatchedFieldsTakeTheSourcesBytesBitsAndMemoTexts) {
  MemoBytes targetMemo(2, kBlock), sourceMemo(2, kBlock);
  const TableSpec target = Target(targetMemo);
  OpenWithSource(target, targetMemo.bytes(), Source(sourceMemo), sourceMemo.bytes());
  ASSERT_EQ(Import(), kCommandChanged);
  ASSERT_EQ(RecordCount(*b), 6u);
  EXPECT_EQ(CountOf(Contents("t.dbf")), 6u) << "the header counts the new records";
  EXPECT_EQ(b->rowMap[0], 2u) << "the window starts at the last old record";
  EXPECT_EQ(b->cursorRow, 0);

  const struct {
    uint32_t record;
    const char* name;
    const char* qty;
    const char* tag;
    const char* memo;
    char deleted;
  } rows[] = {
      {3, "New 1", "Null", "abc  \x03", "alpha", ' '},  // QTY null in the source
      {4, "New 2", "20   ", "abc", "beta", '*'},  // deleted in the source; TAG's length bit: 3 bytes used
      {5, "New 3", "30   ", "Null", "<none>", ' '},        // TAG null; no memo
      {6, "New 4", "40   ", "abc  \x03", "gamma", ' '},   // no length bit: every byte
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Text(row.record, 0), row.name) << row.record;
    EXPECT_EQ(Text(row.record, 1), row.qty) << row.record;
    EXPECT_EQ(Text(row.record, 3), row.tag) << row.record;
    EXPECT_EQ(Memo(row.record, 2), row.memo) << row.record;
    EXPECT_EQ(b->table.recordBuffer[0], row.deleted) << row.record;
  }
  // The length bit of TAG decides how much of it counts.
  b->table.currentField = FieldAt(b->table, 3);
  ASSERT_EQ(ReadRecord(b->table, 4), kRecordOk);
  EXPECT_NE(b->table.nullFlags[0] & FieldAt(b->table, 3)->varMask, 0) << "record 4: length bit set";
  ASSERT_EQ(ReadRecord(b->table, 6), kRecordOk);
  EXPECT_EQ(b->table.nullFlags[0] & FieldAt(b->table, 3)->varMask, 0) << "record 6: no length bit";
  EXPECT_EQ(Memo(1, 2), "old memo 1") << "the old memos stay";
  EXPECT_TRUE(Leftovers().empty());
}

// A field takes a source field's value only when both its name and its type
// letter match: a source field of its name and another type, or of its type
// and another name, leaves it empty.
TEST_F(ImportUnit, OnlyAFieldOfTheSameNameAndTypeIsCopied) {
  TableSpec target;
  target.fields = {{"NAME", 'C', 12}, {"CODE", 'N', 5}, {"TAG", 'C', 4}, {"WHO", 'C', 6}, {"QTY", 'N', 5}};
  target.records.push_back(RecordBytes().CText("Old", 12).Text("    1", 5).CText("t", 4).CText("w", 6).Text("    2", 5));
  TableSpec source;
  source.fields = {{"NAME", 'C', 12}, {"CODE", 'C', 5}, {"TAG", 'N', 4}, {"WHOM", 'C', 6}, {"QTY", 'N', 5}};
  source.records.push_back(RecordBytes().CText("New", 12).CText("12", 5).Text("  99", 4).CText("x", 6).Text("    7", 5));
  Write("s.dbf", TableBytes(source));
  Open(target);
  ASSERT_EQ(Import(), kCommandChanged);
  ASSERT_EQ(RecordCount(*b), 2u);
  const struct { uint32_t index; const char* text; } fields[] = {
      {0, "New"}, {1, ""}, {2, ""}, {3, ""}, {4, "7"}};  // CODE and TAG: other types; WHO: no WHO
  for (const auto& f : fields) EXPECT_EQ(EditText(2, f.index), f.text) << FieldAt(b->table, f.index)->name;
}

TEST_F(ImportUnit, OtherLengthsAndDecimalsTravelAsTextWhereTheValueFits) {
  TableSpec target;
  target.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 5, 1}, {"PRICE", 'N', 6}, {"PIC", 'G', 4}, {"NOTE", 'M', 4},
                   {"KEEP", 'C', 6}};
  target.records.push_back(RecordBytes().CText("Old", 12).Text("1.0", 5).Text("1", 6).I32(0).I32(0).CText("k", 6));
  TableSpec source;
  source.fields = {{"name", 'C', 12}, {"QTY", 'N', 5, 2}, {"PRICE", 'N', 7}, {"PIC", 'G', 4}, {"NOTE", 'M', 4},
                   {"NAME", 'C', 10}, {"ID", 'I', 4}};
  // Record 1's PRICE needs seven digits: the six of the open table would cut it.
  source.records.push_back(
      RecordBytes().CText("lower", 12).Text("12.50", 5).Text("1234567", 7).I32(7).I32(9).CText("short", 10).I32(5));
  source.records.push_back(
      RecordBytes().CText("lower", 12).Text("-0.10", 5).Text("   1234", 7).I32(7).I32(9).CText("", 10).I32(5));
  Write("s.dbf", TableBytes(source));
  Open(target);
  const Bytes before = Contents("t.dbf");

  // Declined: nothing is imported (I6); the screen is repainted over the
  // meter's line.
  EXPECT_EQ(Import({KEY_ESC}), kCommandChanged);
  EXPECT_TRUE(Shown({"fields of this table: 1", "record 1, field PRICE", "\"1234567\""}));
  EXPECT_EQ(Contents("t.dbf"), before);
  EXPECT_EQ(RecordCount(*b), 1u);

  ResumeInput();
  ASSERT_EQ(Import({KEY_ENTER}), kCommandChanged) << "accepted: every record, the refused value left empty";
  ASSERT_EQ(RecordCount(*b), 3u);
  const struct {
    uint32_t record;
    const char* name;   // the source's NAME of length 10, not "name"
    const char* qty;    // two decimals read into one
    const char* price;
  } rows[] = {{2, "short", "12.5", ""}, {3, "", "-0.1", "1234"}};
  for (const auto& row : rows) {
    EXPECT_EQ(EditText(row.record, 0), row.name) << row.record;
    EXPECT_EQ(EditText(row.record, 1), row.qty) << row.record;
    EXPECT_EQ(EditText(row.record, 2), row.price) << row.record;
    EXPECT_EQ(EditText(row.record, 5), "") << "KEEP has no source field";
  }
  ASSERT_EQ(ReadRecord(b->table, 2), kRecordOk);
  EXPECT_EQ(Bytes(b->table.recordBuffer + 24, b->table.recordBuffer + 32), Bytes(8, 0))
      << "G and M (no memo files) stay empty";

  // A value with more decimals than the field is refused, not rounded.
  source.records = {RecordBytes().CText("", 12).Text("1.25", 5).Text("", 7).I32(0).I32(0).CText("", 10).I32(0)};
  Write("s.dbf", TableBytes(source));
  ResumeInput();
  EXPECT_EQ(Import({KEY_ESC}), kCommandChanged);
  EXPECT_EQ(RecordCount(*b), 3u);
  EXPECT_TRUE(Shown({"field QTY", "\"1.25\""}));
}

// The same shop in both layouts: a FoxPro 2 table (C without count bytes, N
// of length 8 as digits, M of length 10 as digits) and this system's own.
TableSpec StandardShop(MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0xF5;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 8}, {"QTY", 'N', 8}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10}, {"BORN", 'D', 8},
                 {"OK", 'L', 1}};
  spec.records.push_back(RecordBytes().Text("Ann", 8).Text("      12", 8).Text("      3.50", 10)
                             .Text("         " + std::to_string(memo.Add("alpha")), 10).Text("20010203", 8).Text("T", 1));
  spec.records.push_back(RecordBytes().Text("Bob", 8).Text("      -7", 8).Text("   1234.56", 10).Text("", 10)
                             .Text("", 8).Text("F", 1));
  return spec;
}

TableSpec SystemShop(MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 8}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 4}, {"BORN", 'D', 8},
                 {"OK", 'L', 1}};
  spec.records.push_back(RecordBytes().CText("Ann", 10).I64(12).Text("3.50", 10).I32(memo.Add("alpha"))
                             .Text("20010203", 8).Text("T", 1));
  spec.records.push_back(RecordBytes().CText("Bob", 10).I64(-7).Text("1234.56", 10).I32(0).Text("", 8).Text("F", 1));
  return spec;
}

// The shop imported standard into system (false) and system into standard.
class ImportBetweenLayouts : public ImportUnit, public ::testing::WithParamInterface<bool> {};

TEST_P(ImportBetweenLayouts, ValuesTravelAsTextAndMemosAsTheirTexts) {
  const bool standardTarget = GetParam();
  MemoBytes targetMemo(2, kBlock), sourceMemo(2, kBlock);
  TableSpec target = standardTarget ? StandardShop(targetMemo) : SystemShop(targetMemo);
  TableSpec source = standardTarget ? SystemShop(sourceMemo) : StandardShop(sourceMemo);
  target.records.clear();
  OpenWithSource(target, targetMemo.bytes(), source, sourceMemo.bytes());
  ASSERT_EQ(b->table.layout, standardTarget ? kLayoutStandard : kLayoutSystem);
  ASSERT_EQ(Import(), kCommandChanged);
  EXPECT_FALSE(Shown({"do not fit"})) << "every value fits";
  ASSERT_EQ(RecordCount(*b), 2u);
  const char* expected[2][6] = {{"Ann", "12", "3.50", "alpha", "20010203", "T"},
                                {"Bob", "-7", "1234.56", "<none>", "", "F"}};
  for (uint32_t r = 1; r <= 2; ++r) {
    for (uint32_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_EQ(EditText(r, i), expected[r - 1][i]) << r << " " << i;
    EXPECT_EQ(Memo(r, 3), expected[r - 1][3]) << r;
  }
  // The stored forms are the open table's own.
  ASSERT_EQ(ReadRecord(b->table, 1), kRecordOk);
  const Bytes own = standardTarget ? Bytes(RecordBytes().Text("Ann", 8).Text("      12", 8).Text("      3.50", 10))
                                     : Bytes(RecordBytes().CText("Ann", 10).I64(12).Text("      3.50", 10));
  EXPECT_EQ(Bytes(b->table.recordBuffer + 1, b->table.recordBuffer + own.size()), Bytes(own.begin() + 1, own.end()));
}

INSTANTIATE_TEST_SUITE_P(Shop, ImportBetweenLayouts, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SystemIntoStandard" : "StandardIntoSystem";
                         });

TEST_F(ImportUnit, AValueTheOtherLayoutCannotHoldIsAskedAboutAndLeftEmpty) {
  MemoBytes targetMemo(2, kBlock), sourceMemo(2, kBlock);
  TableSpec target = StandardShop(targetMemo);
  TableSpec source = SystemShop(sourceMemo);
  // Nine digits for the eight of the standard QTY.
  source.records.push_back(RecordBytes().CText("Cy", 10).I64(123456789).Text("", 10).I32(0).Text("", 8).Text("?", 1));
  OpenWithSource(target, targetMemo.bytes(), source, sourceMemo.bytes());
  ASSERT_EQ(Import({KEY_ENTER}), kCommandChanged);
  EXPECT_TRUE(Shown({"fields of this table: 1", "record 3, field QTY", "\"123456789\""}));
  ASSERT_EQ(RecordCount(*b), 5u);
  EXPECT_EQ(EditText(5, 0), "Cy");
  EXPECT_EQ(EditText(5, 1), "") << "refused: left empty";
  EXPECT_EQ(EditText(3, 1), "12") << "the other values are all there";
}

// FoxPro tables of one name and one memo, text in the page mark or .cpg
// names (mark 0 with a .cpg).
TableSpec PagedTable(MemoBytes& memo, uint8_t mark, int page, const char* name, const char* text) {
  TableSpec spec;
  spec.version = 0xF5;
  spec.standard = true;
  spec.codePageMark = mark;
  spec.fields = {{"NAME", 'C', 12}, {"NOTE", 'M', 10}};
  spec.records.push_back(
      RecordBytes().Text(InCodePage(page, name), 12).Text("         " + std::to_string(memo.Add(InCodePage(page, text))), 10));
  return spec;
}

TEST_F(ImportUnit, TextAndMemosAreRecodedIntoTheOpenTablesCodePage) {
  struct Side {
    uint8_t mark;
    int page;
    const char* cpg;
  };
  const Side k866{0x65, 866, nullptr}, k1251{0xC9, 1251, nullptr}, k1252{0x03, 1252, nullptr},
      kUtf8{0, kPlatUtf8CodePage, "UTF-8"};
  struct Case {
    Side from, to;
    const char* name;
    const char* memo;
    const char* storedName;  // "" when refused (and accepted: left empty)
    const char* storedMemo;
  } cases[] = {
      {k866, k1251, "Пётр Ёж", "Привет, мир", "Пётр Ёж", "Привет, мир"},
      {k1251, k866, "«Ёж»", "Ёлка №1", "", "Ёлка №1"},
      {k1252, kUtf8, "café", "déjà €", "café", "déjà €"},
      {kUtf8, k1252, "Ёж", "naïve", "", "naïve"},
      {k866, k1252, "Bob", "Привет", "Bob", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.from.page) + " to " + std::to_string(c.to.page));
    MemoBytes targetMemo(2, kBlock), sourceMemo(2, kBlock);
    const TableSpec target = PagedTable(targetMemo, c.to.mark, c.to.page, "Old", "old");
    std::filesystem::remove(folder / "s.cpg");
    if (c.from.cpg) Write("s.cpg", Bytes(c.from.cpg, c.from.cpg + std::strlen(c.from.cpg)));
    OpenWithSource(target, targetMemo.bytes(), PagedTable(sourceMemo, c.from.mark, c.from.page, c.name, c.memo),
                   sourceMemo.bytes());
    b->tableCodePage = c.to.page;
    const bool refused = *c.storedName == 0 || *c.storedMemo == 0;
    ASSERT_EQ(Import(refused ? std::vector<int>{KEY_ENTER} : std::vector<int>{}), kCommandChanged);
    EXPECT_EQ(Shown({"fields of this table: 1"}), refused);
    ASSERT_EQ(RecordCount(*b), 2u);
    EXPECT_EQ(EditText(2, 0), InCodePage(c.to.page, c.storedName));
    EXPECT_EQ(Memo(2, 1), *c.storedMemo ? InCodePage(c.to.page, c.storedMemo) : "<none>");
    CloseTable(b->table);
  }
}

// A CSV file's UTF-8 text goes in as the screen reads the table: as the
// bytes of a 1251 view (a character 1251 lacks refused, and accepted: left
// empty), as it is into a UTF-8 view; memo texts the same way.
TEST_F(ImportUnit, CsvTextGoesInAsTheViewReadsTheTable) {
  const struct { int view; int page; const char* name; const char* memo; bool refused; } cases[] = {
      {-1251, 1251, "Пётр Ёж", "Привет, мир", false},
      {-1251, 1251, "Ёж \u2665", "Ёлка", true},
      {kCodeTableUtf8, kPlatUtf8CodePage, "Ёж \u2665", "Привет \u2665", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " into " + std::to_string(c.page));
    MemoBytes memo(2, kBlock);
    const TableSpec target = PagedTable(memo, c.page == 1251 ? 0xC9 : 0, c.page, "Old", "old");
    const std::string csv = std::string("name,note\r\n") + c.name + ",\"" + c.memo + "\"\r\n";
    Write("s.csv", Bytes(csv.begin(), csv.end()));
    Open(target, memo.bytes());
    b->flags |= TableCodePage;
    SelectCodeTable(*b, c.view);
    ASSERT_EQ(Import(c.refused ? std::vector<int>{KEY_ENTER} : std::vector<int>{}, "s.csv"), kCommandChanged);
    EXPECT_EQ(Shown({"fields of this table: 1"}), c.refused);
    ASSERT_EQ(RecordCount(*b), 2u);
    EXPECT_EQ(EditText(2, 0), c.refused ? "" : InCodePage(c.page, c.name));
    EXPECT_EQ(Memo(2, 1), InCodePage(c.page, c.memo));
    CloseTable(b->table);
  }
}

TEST_F(ImportUnit, IntoATableWithoutRecordsTheWindowStartsAtRecordOne) {
  MemoBytes targetMemo(2, kBlock), sourceMemo(2, kBlock);
  TableSpec target = Target(targetMemo);
  target.records.clear();
  OpenWithSource(target, targetMemo.bytes(), Source(sourceMemo), sourceMemo.bytes());
  ASSERT_EQ(Import(), kCommandChanged);
  EXPECT_EQ(RecordCount(*b), 4u);
  EXPECT_EQ(b->rowMap[0], 1u);
  EXPECT_EQ(b->lastRow, 3) << "all four records shown";
}

TEST_F(ImportUnit, MarksAreDroppedWhenTheSetNoLongerCoversTheRecords) {
  MemoBytes targetMemo(2, kBlock), sourceMemo(2, kBlock);
  TableSpec source = Source(sourceMemo);
  const Bytes one = source.records[0];
  source.records.assign(300, one);
  Write("s.dbf", TableBytes(source));
  Open(Target(targetMemo));
  SetMark(*b, 1);
  b->markedOnly = 1;
  ASSERT_EQ(b->markCapacity, 256u);
  ASSERT_EQ(Import(), kCommandChanged);
  EXPECT_EQ(RecordCount(*b), 302u);
  EXPECT_EQ(b->markedCount, 0u);
  EXPECT_EQ(b->markedOnly, 0) << "the marked-only view is left with the marks";
  EXPECT_GE(b->markCapacity, 302u + 16u) << "room for the records and a spare word";

  // A set that still covers the records keeps its marks.
  SetMark(*b, 2);
  source.records.assign(3, one);
  Write("s.dbf", TableBytes(source));
  ASSERT_EQ(Import(), kCommandChanged);
  EXPECT_EQ(b->markedCount, 1u);
}

// A damaged dBase IV table, byte by byte: 24 records of NAME C 19 whose
// flag bytes are blanks, '*' and bytes no writer stores.
constexpr uint8_t kBrokenFlags[24] = {0x20, 0xFF, 0x00, 0xB5, 0x61, 0x39, 0x08, 0x00, 0x48, 0x2A, 0x20, 0x2A,
                                      0x7F, 0x1A, 0x0D, 0x20, 0x80, 0x2A, 0x01, 0x20, 0x2E, 0xDB, 0x20, 0x30};

std::string BrokenName(uint32_t record) { return "Name " + std::to_string(record); }

Bytes BrokenSource() {
  Bytes b = {0x8B,              // version: dBase IV with a memo file
             0x7D, 0x06, 0x1E,  // last update 2025-06-30
             24, 0, 0, 0,       // 24 records
             65, 0,             // header: 32 bytes, one descriptor, the terminator
             20, 0};            // record: the flag and NAME
  b.resize(32, 0);
  const Bytes name = {'N', 'A', 'M', 'E', 0, 0, 0, 0, 0, 0, 0,  // name, NUL-padded
                      'C',                                     // type
                      0, 0, 0, 0,                              // offset (unused)
                      19, 0};                                  // length 19, no decimals
  b.insert(b.end(), name.begin(), name.end());
  b.resize(64, 0);
  b.push_back(0x0D);
  for (uint32_t r = 1; r <= 24; ++r) {
    b.push_back(kBrokenFlags[r - 1]);
    std::string text = BrokenName(r);
    text.resize(19, ' ');
    b.insert(b.end(), text.begin(), text.end());
  }
  b.push_back(0x1A);
  return b;
}

// The records of a table as python3-dbf reads them, one line each: '*' or
// ' ', then the name; "skipped" without python3-dbf.
std::string ReadByPythonDbf(const std::filesystem::path& folder, const std::string& table) {
  if (std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") != 0) return "skipped";
  const std::string out = (folder / "python.txt").string();
  const std::string command =
      "/usr/bin/python3 -c 'import sys, dbf\n"
      "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)\n"
      "for r in t: print((\"*\" if dbf.is_deleted(r) else \" \") + r.name.rstrip())\n"
      "t.close()' '" + table + "' > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return status == 0 ? text.str() : "failed: " + text.str();
}

// Every new record's flag is '*' for a source record flagged deleted and ' '
// for any other byte (the engine reads such a record as live everywhere);
// the question before the import counts those records, and another program
// reads the whole table.
TEST_F(ImportUnit, FlagBytesThatAreNeitherBlankNorStarComeInAsLive) {
  TableSpec target;
  target.version = 0x03;
  target.standard = true;
  target.fields = {{"NAME", 'C', 19}};
  for (uint32_t r = 1; r <= 40; ++r) target.records.push_back(RecordBytes().Text("Old " + std::to_string(r), 19));
  Write("s.dbf", BrokenSource());
  Open(target);
  uint32_t odd = 0;
  for (uint8_t flag : kBrokenFlags) odd += flag != ' ' && flag != '*';

  EXPECT_EQ(Import({KEY_ESC}), kCommandChanged) << "the question declined (the meter's repaint aside)";
  const std::string count = "nor *: " + std::to_string(odd);
  EXPECT_TRUE(Shown({count.c_str(), "first: record 2", "Import all records?"}));
  EXPECT_EQ(RecordCount(*b), 40u);
  ResumeInput();
  ASSERT_EQ(Import({KEY_ENTER}), kCommandChanged);
  ASSERT_EQ(RecordCount(*b), 64u);
  std::string expected;
  for (uint32_t r = 1; r <= 40; ++r) expected += " Old " + std::to_string(r) + "\n";
  for (uint32_t r = 1; r <= 24; ++r) {
    const char flag = kBrokenFlags[r - 1] == '*' ? '*' : ' ';
    ASSERT_EQ(ReadRecord(b->table, 40 + r), kRecordOk);
    EXPECT_EQ(b->table.recordBuffer[0], flag) << "source record " << r;
    EXPECT_EQ(Text(40 + r, 0), BrokenName(r));
    expected += flag + BrokenName(r) + "\n";
  }
  CloseTable(b->table);
  const std::string read = ReadByPythonDbf(folder, TablePath());
  if (read == "skipped") GTEST_SKIP() << "python3-dbf is not installed";
  EXPECT_EQ(read, expected);
}

TEST_F(ImportUnit, ASourceThatDoesNotOpenIsNamedAndNothingChanges) {
  MemoBytes targetMemo(2, kBlock);
  Open(Target(targetMemo), targetMemo.bytes());
  const Bytes before = Contents("t.dbf");
  EXPECT_EQ(Import(), kCommandNothing);
  EXPECT_EQ(Contents("t.dbf"), before);
  bool named = false;
  for (const std::string& wait : waits) named = named || wait.find("s.dbf") != std::string::npos;
  EXPECT_TRUE(named) << "the box shows the source's path";
}

// The table holding the first count records of the complete import.
Bytes TablePrefix(const Bytes& complete, uint32_t count) {
  const uint32_t size = GetLe16(complete.data() + 8) + count * GetLe16(complete.data() + 10);
  Bytes prefix(complete.begin(), complete.begin() + size);
  PutLe32(prefix.data() + 4, count);
  return prefix;
}

// The table as an import that kept its first `count` records left it: their
// bytes, the end byte after them where a record was written (or taken back),
// and today's date of the last update where records were kept; where none
// were, the old date, or today's that a header write cut short left.
Bytes AfterImport(const Bytes& after, const Bytes& complete, const Bytes& table0, uint32_t count, uint32_t old) {
  Bytes expected = TablePrefix(complete, count);
  const bool dated = std::equal(after.begin() + 1, after.begin() + 4, complete.begin() + 1);
  if (count == old && !dated) std::copy(table0.begin() + 1, table0.begin() + 4, expected.begin() + 1);
  if (after.size() == expected.size() + 1 && after.back() == 0x1A) expected.push_back(0x1A);
  return expected;
}

// The memo file as it was after the first `imported` records of the
// complete import: cut where the next imported memo starts, the counter
// there. Every memo is one block; note is the memo field's record offset.
Bytes MemoPrefix(const Bytes& completeTable, const Bytes& completeMemo, uint32_t note, uint32_t old,
                 uint32_t imported) {
  const uint16_t headerLength = GetLe16(completeTable.data() + 8);
  const uint16_t length = GetLe16(completeTable.data() + 10);
  const uint32_t count = CountOf(completeTable);
  for (uint32_t r = old + imported + 1; r <= count; ++r) {
    const uint32_t block = GetLe32(completeTable.data() + headerLength + (r - 1) * length + note);
    if (block == 0) continue;
    Bytes prefix(completeMemo.begin(), completeMemo.begin() + block * kBlock);
    PutBe32(prefix.data(), block);
    return prefix;
  }
  return completeMemo;
}

// The k-th read, write or seek failing for every k, in the three ways of
// carrying values: the stored bytes (the same forms), the texts (a FoxPro 2
// source into this system's layout, whose values are all tried before
// anything is appended) and a CSV file's values (tried the same way).
enum Carried : int { kAsBytes, kAsText, kFromCsv };
class ImportFaults : public ImportUnit, public ::testing::WithParamInterface<int> {};

TEST_P(ImportFaults, EveryFailureKeepsExactlyTheCompleteRecordsBeforeIt) {
  const int carried = GetParam();
  const bool texts = carried == kAsText;
  const uint32_t note = texts ? 29 : 18;  // the memo field's offset in the open table's records
  MemoBytes targetMemo(2, kBlock), sourceMemo(2, kBlock);
  const TableSpec target = texts ? SystemShop(targetMemo) : Target(targetMemo);
  const TableSpec source = texts ? StandardShop(sourceMemo) : Source(sourceMemo);
  const uint32_t old = static_cast<uint32_t>(target.records.size());
  const uint32_t all = old + static_cast<uint32_t>(source.records.size());
  OpenWithSource(target, targetMemo.bytes(), source, sourceMemo.bytes());
  // The CSV source: the same four records' values, memo texts among them.
  const char* name = carried == kFromCsv ? "s.csv" : "s.dbf";
  const std::string csv =
      "TAG,NOTE,QTY,NAME\r\nabc,alpha,10,New 1\r\nabc,beta,20,New 2\r\n,,30,New 3\r\nabc,gamma,40,New 4\r\n";
  if (carried == kFromCsv) Write("s.csv", Bytes(csv.begin(), csv.end()));
  const Bytes table0 = Contents("t.dbf");
  const Bytes memo0 = Contents("t.FPT");
  ASSERT_EQ(Import({}, name), kCommandChanged);
  const Bytes complete = Contents("t.dbf");
  const Bytes completeMemo = Contents("t.FPT");
  ASSERT_EQ(CountOf(complete), all);
  ASSERT_EQ(MemoPrefix(complete, completeMemo, note, old, 0), memo0) << "the memo prefix rule holds";
  Bytes withoutMemos = complete;  // every new record's NOTE block 0
  const uint16_t headerLength = GetLe16(complete.data() + 8), recordLength = GetLe16(complete.data() + 10);
  for (uint32_t r = old + 1; r <= all; ++r)
    std::memset(withoutMemos.data() + headerLength + (r - 1) * recordLength + note, 0, 4);

  const struct {
    int kind;
    int mode;
    bool exactCounter;  // false: every later write fails, so no counter can be put back
  } sweeps[] = {
      {kFaultRead, kFaultFailOnce, true},    {kFaultRead, kFaultShortOnce, true},
      {kFaultWrite, kFaultFailOnce, true},   {kFaultWrite, kFaultShortOnce, true},
      {kFaultWrite, kFaultFailAfter, false}, {kFaultWrite, kFaultShortAfter, false},
      {kFaultSeek, kFaultFailOnce, true},
  };
  for (const auto& sweep : sweeps) {
    bool reachedEnd = false;
    int partial = 0;  // runs that kept some but not all new records
    for (uint32_t k = 1; k < 200 && !reachedEnd; ++k) {
      Write("t.dbf", table0);
      Write("t.FPT", memo0);
      Reopen();
      PlatArmFault(sweep.kind, k, sweep.mode);
      Import({}, name);
      reachedEnd = PlatFaultCalls(sweep.kind) < k;
      PlatDisarmFaults();
      const std::string where = "kind " + std::to_string(sweep.kind) + " mode " + std::to_string(sweep.mode) +
                                " k " + std::to_string(k);
      const Bytes after = Contents("t.dbf");
      ASSERT_GE(after.size(), 8u) << where;
      const uint32_t count = CountOf(after);
      ASSERT_GE(count, old) << where;
      ASSERT_LE(count, all) << where;
      partial += count > old && count < all;
      Bytes memo = Contents("t.FPT");
      if (after == withoutMemos && memo == memo0) {
        // The source's memo file did not open: a source without one (I5).
        continue;
      }
      EXPECT_EQ(after, AfterImport(after, complete, table0, count, old)) << where << ": I1, I2, I3, I6";
      if (!sweep.exactCounter && !reachedEnd) EXPECT_EQ(count, old) << where << ": I3, the header cannot be written";
      const Bytes expected = MemoPrefix(complete, completeMemo, note, old, count - old);
      if (!sweep.exactCounter && memo.size() >= 4) {
        EXPECT_GE(GetBe32(memo.data()), GetBe32(expected.data())) << where << ": the counter never goes behind";
        std::memcpy(memo.data(), expected.data(), 4);
      }
      EXPECT_EQ(memo, expected) << where << ": I2";
      EXPECT_EQ(RecordCount(*b), count) << where;
      EXPECT_TRUE(Leftovers().empty()) << where << ": " << (Leftovers().empty() ? "" : Leftovers()[0]);
    }
    EXPECT_TRUE(reachedEnd) << "kind " << sweep.kind;
    // A write that comes up short once is completed by the next one where the
    // table is written in place, so that sweep need not stop the import.
    const bool shortWriteOnce = sweep.kind == kFaultWrite && sweep.mode == kFaultShortOnce;
    if (sweep.exactCounter && !shortWriteOnce)
      EXPECT_GT(partial, 0) << "kind " << sweep.kind << " mode " << sweep.mode << ": some fault must stop the import halfway";
  }
}

INSTANTIATE_TEST_SUITE_P(Carried, ImportFaults, ::testing::Values(kAsBytes, kAsText, kFromCsv),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == kAsText ? "AsText" : info.param == kFromCsv ? "FromCsv" : "AsBytes";
                         });

}  // namespace
