// Memo files: the memo file name from the extension list, opening by kind,
// and copying memo text out, including memos that run past the memo file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine_test.h"

namespace {

TEST(MemoFileName, ExtensionList) {
  struct Case { const char* table; const char* list; const char* name; int at; } cases[] = {
      {"T.DBF", "D:E", "T.EBF", kMemoNameComplete},
      {"t.dbf", "D:E", "t.Ebf", kMemoNameComplete},   // the upper-cased list matches lower case
      {"T.DBF", "DBF:XY,Q:", "T.XY", kMemoNameComplete},
      {"T.DBF", "DBF:XY", "T.XYF", kMemoNameComplete},  // last entry: the old tail stays
      {"T.DB", "DB:MEMO", "T.MEMO", kMemoNameComplete},
      {"T.DBF", "", "T.DBF", 1},
      {"T.DBF", nullptr, "T.DBF", 1},
      {"T.DBF", "DBF:", "T", 1},                       // default extension replaces the old
      {"T.DBF", "X:Y,:Z", "T.DBF", 1},                 // no entry matches
      {"T", "D:E,:MEM", "T.MEM", kMemoNameComplete},
      {"T", "D:E", "T", 1},
      {"T", ":", "T", 1},
      {"dir.old/T", "D:E", "dir.old/T", 9},           // a dot before a separator is no extension
      {"dir.old\\T", nullptr, "dir.old\\T", 9},
      {".DBF", nullptr, ".DBF", 0},                    // position 0 is a position, not "complete"
  };
  for (const auto& c : cases) {
    char name[kMemoNameSize];
    std::strcpy(name, c.table);
    EXPECT_EQ(MemoFileName(name, c.list), c.at) << c.table << " " << (c.list ? c.list : "null");
    EXPECT_STREQ(name, c.name) << c.table << " " << (c.list ? c.list : "null");
  }
}

TEST(MemoFileName, StaysInsideTheBuffer) {
  char name[kMemoNameSize];
  std::string path(kMemoNameSize - 3, 'a');
  path += ".D";
  std::strcpy(name, path.c_str());
  std::string list = "D:" + std::string(40, 'M');
  EXPECT_EQ(MemoFileName(name, list.c_str()), kMemoNameComplete);
  EXPECT_EQ(std::strlen(name), kMemoNameSize - 1);
}

class MemoFile : public EngineTest {
 protected:
  // A table of the version with one memo field per block number given.
  void OpenWithMemo(uint8_t version, const MemoBytes& memo, std::vector<int64_t> blocks,
                    uint16_t fieldLength = 10, const char* memoName = "t.fpt") {
    TableSpec spec;
    spec.version = version;
    spec.fields = {{"NOTE", 'M', fieldLength}, {"NAME", 'C', 6}};
    for (int64_t b : blocks) spec.records.push_back(RecordBytes().Le(static_cast<uint64_t>(b), fieldLength > 7 ? 8 : 4)
                                                        .Fill(fieldLength > 7 ? fieldLength - 8 : fieldLength - 4, 0)
                                                        .CText("x", 6));
    Put(memoName, memo.bytes());
    tablePath = Put("t.dbf", TableBytes(spec));
    ASSERT_EQ(OpenTable(table, tablePath.c_str(), 0), kOpenReadWrite);
    OpenMemo(table, tablePath.c_str(), nullptr);
    SelectField(table, 0);
  }
  // ExportMemo of record n; the text through *text.
  int Export(uint32_t n, std::string* text, uint32_t* block = nullptr) {
    EXPECT_EQ(ReadRecord(table, n), kRecordOk);
    std::string out = Path("out.txt");
    std::remove(out.c_str());
    int code = ExportMemo(table, out.c_str(), block);
    Bytes b = Contents(out);
    exists = std::filesystem::exists(out);
    *text = std::string(b.begin(), b.end());
    return code;
  }
  std::string tablePath;
  bool exists = false;
};

TEST_F(MemoFile, KindsAndBlockSizes) {
  struct Case { uint8_t version; int kind; uint16_t blockSize; const char* file; } cases[] = {
      {0x83, kMemoDbase3, 512, "t.DBT"}, {0x8B, kMemoDbase4, 1024, "t.DBT"},
      {0x30, kMemoFoxPro, 64, "t.FPT"},  {0xF5, kMemoFoxPro, 32, "t.FPT"},
  };
  for (const auto& c : cases) {
    MemoBytes memo(c.kind, c.blockSize);
    OpenWithMemo(c.version, memo, {0}, 10, c.file);
    EXPECT_NE(table.memoFile, kNoFile) << int{c.version};
    EXPECT_EQ(table.memoKind, c.kind);
    EXPECT_EQ(table.memoBlockSize, c.blockSize);
    CloseTable(table);
  }
  // A table with memo fields whose version byte names no memo kind (another
  // writer's marking) takes the memo file beside it, of the kind the file
  // says: .FPT FoxPro's, .DBT dBase III's by its header's byte 16, the
  // version's low bits or no dBase IV block size, else dBase IV's.
  const struct {
    uint8_t version;
    int kind;
    uint16_t blockSize;
    const char* file;
  } others[] = {
      {0x03, kMemoFoxPro, 64, "t.FPT"}, {0x84, kMemoDbase4, 512, "t.DBT"}, {0x04, kMemoDbase4, 256, "t.DBT"},
      {0x03, kMemoDbase3, 512, "t.DBT"}, {0x84, kMemoDbase3, 512, "t.DBT"},
  };
  for (const auto& c : others) {
    SCOPED_TRACE(std::to_string(c.version) + " " + c.file + " " + std::to_string(c.kind));
    std::filesystem::remove(Path("t.FPT"));
    std::filesystem::remove(Path("t.DBT"));
    OpenWithMemo(c.version, MemoBytes(c.kind, c.blockSize), {0}, 10, c.file);
    EXPECT_NE(table.memoFile, kNoFile);
    EXPECT_EQ(table.memoKind, c.kind);
    EXPECT_EQ(table.memoBlockSize, c.blockSize);
    CloseTable(table);
  }
  std::filesystem::remove(Path("t.DBT"));
  // A missing file, a file shorter than 512 bytes.
  std::filesystem::remove(Path("t.FPT"));
  OpenWithMemo(0x30, MemoBytes(2, 64), {0}, 10, "other.FPT");
  EXPECT_EQ(table.memoFile, kNoFile);
  EXPECT_EQ(ExportMemo(table, Path("o").c_str(), nullptr), kMemoNoFile);
  CloseTable(table);
  Put("t.FPT", Bytes(511, 0));
  OpenWithMemo(0x30, MemoBytes(2, 64), {0}, 10, "ignored.FPT");
  EXPECT_EQ(table.memoFile, kNoFile);
}

TEST_F(MemoFile, ExportsEachKind) {
  const std::string fits(64 - 8, 'f');      // exactly one block after the header
  const std::string spills(64 - 8 + 1, 's');
  for (int kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    MemoBytes memo(kind, 64);
    std::vector<int64_t> blocks = {memo.Add("hello"), memo.Add(fits), memo.Add(spills),
                                   memo.Add(std::string(1500, 'L')), memo.Add("")};
    uint8_t version = kind == 0 ? 0x83 : kind == 1 ? 0x8B : 0x30;
    OpenWithMemo(version, memo, blocks, 10, kind == 2 ? "t.FPT" : "t.DBT");
    std::string text;
    uint32_t block = 0;
    EXPECT_EQ(Export(1, &text, &block), kMemoDone);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(block, blocks[0]);
    EXPECT_EQ(Export(2, &text), kMemoDone);
    EXPECT_EQ(text, fits);
    EXPECT_EQ(Export(3, &text), kMemoDone);
    EXPECT_EQ(text, spills);
    EXPECT_EQ(Export(4, &text), kMemoDone);
    EXPECT_EQ(text, std::string(1500, 'L'));
    EXPECT_EQ(Export(5, &text), kMemoDone);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(exists);
    CloseTable(table);
  }
}

TEST_F(MemoFile, BadMemosAnswerFourteenAndLeaveNoFile) {
  struct Case { const char* what; int kind; std::function<void(MemoBytes&, int64_t*)> build; int code; };
  auto raw = [](Bytes b) { return [b](MemoBytes& m, int64_t* block) { *block = m.AddRaw(b); }; };
  const Case cases[] = {
      {"block past the memo file", 2, [](MemoBytes&, int64_t* b) { *b = 1000; }, kMemoBad},
      {"block number near 2^32", 2, [](MemoBytes&, int64_t* b) { *b = 0xFFFFFFFF; }, kMemoBad},
      {"negative block number", 2, [](MemoBytes&, int64_t* b) { *b = -1; }, kMemoBad},
      {"length near 4 GiB", 2, raw({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xF0, 'a'}), kMemoBad},
      {"length one past the file", 2, raw({0, 0, 0, 1, 0, 0, 0, 57, 'a'}), kMemoBad},
      {"length that ends at the file's end", 2, raw({0, 0, 0, 1, 0, 0, 0, 56, 'a'}), kMemoDone},
      {"dBase IV without signature", 1, raw({0xFF, 0xFF, 0x09, 0, 12, 0, 0, 0, 'a'}), kMemoBad},
      {"dBase IV length below 8", 1, raw({0xFF, 0xFF, 0x08, 0, 7, 0, 0, 0}), kMemoBad},
      {"dBase III without 0x1A", 0, raw(Bytes(700, 'a')), kMemoBad},
      {"dBase III starting with 0x1A", 0, raw({0x1A, 'a'}), kMemoDone},
      {"block number 0", 2, [](MemoBytes&, int64_t* b) { *b = 0; }, kMemoNoBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoBytes memo(c.kind, 64);
    int64_t block = 0;
    c.build(memo, &block);
    OpenWithMemo(c.kind == 0 ? 0x83 : c.kind == 1 ? 0x8B : 0x30, memo, {block}, 10,
                 c.kind == 2 ? "t.FPT" : "t.DBT");
    std::string text;
    EXPECT_EQ(Export(1, &text), c.code);
    EXPECT_EQ(exists, c.code == kMemoDone);
    CloseTable(table);
  }
}

TEST_F(MemoFile, UnusableBlockSizes) {
  for (uint16_t size : {0, 7}) {
    MemoBytes memo(2, 64);
    int64_t block = memo.Add("text");
    Bytes bytes = memo.bytes();
    bytes[6] = 0;
    bytes[7] = static_cast<uint8_t>(size);
    Put("t.FPT", bytes);
    TableSpec spec;
    spec.fields = {{"NOTE", 'M', 4}};
    spec.records = {RecordBytes().I32(static_cast<int32_t>(block))};
    std::string path = Put("t.dbf", TableBytes(spec));
    ASSERT_EQ(OpenTable(table, path.c_str(), 0), kOpenReadWrite);
    OpenMemo(table, path.c_str(), nullptr);
    EXPECT_EQ(ExportMemo(table, Path("o").c_str(), nullptr), kMemoBad) << size;
    const uint8_t text[] = "new";
    EXPECT_EQ(StoreMemo(table, text, 3), kMemoBad) << size;
    CloseTable(table);
  }
}

TEST_F(MemoFile, FieldAndOutputChecks) {
  MemoBytes memo(2, 64);
  OpenWithMemo(0x30, memo, {memo.Add("x")}, 4, "t.FPT");
  SelectField(table, 1);
  EXPECT_EQ(ExportMemo(table, Path("o").c_str(), nullptr), kMemoNotMemoField);
  SelectField(table, 0);
  EXPECT_EQ(ExportMemo(table, Path("no/such/folder/o").c_str(), nullptr), kMemoCannotCreate);
  PlatArmFault(kFaultWrite, 1, kFaultFailOnce);
  EXPECT_EQ(ExportMemo(table, Path("o").c_str(), nullptr), kMemoBad);
  PlatDisarmFaults();
  EXPECT_FALSE(std::filesystem::exists(Path("o")));
}

TEST_F(MemoFile, SecondOpenMemoDoesNothing) {
  MemoBytes memo(2, 64);
  OpenWithMemo(0x30, memo, {memo.Add("x")}, 10, "t.FPT");
  PlatFile first = table.memoFile;
  OpenMemo(table, tablePath.c_str(), "DBF:ZZZ");
  EXPECT_EQ(table.memoFile, first);
}

}  // namespace
