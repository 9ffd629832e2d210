// The five index formats read from files written here byte by byte from
// their published layouts: a table of three people (BOB, ANN, CAROL) and an
// index of NAME in each format, one leaf or an inner page over two leaves;
// every offset of a hostile variant answers a code, never a read outside
// the file; and a table's indexes are found by its header and its folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/index_cursor.h"
#include "engine/index_open.h"
#include "engine/index_write.h"
#include "engine_test.h"
#include "index_tables.h"
#include "memory_volume.h"

namespace {

// A file image built field by field.
struct Image {
  Bytes b;
  explicit Image(size_t size) : b(size, 0) {}
  Image& U8(size_t at, uint8_t v) { b.at(at) = v; return *this; }
  Image& Le16(size_t at, uint16_t v) { for (int i = 0; i < 2; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i)); return *this; }
  Image& Le32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i)); return *this; }
  Image& Be32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i)); return *this; }
  Image& Text(size_t at, const std::string& s) { for (size_t i = 0; i < s.size(); ++i) b.at(at + i) = static_cast<uint8_t>(s[i]); return *this; }
};

TableSpec ThreePeople(uint8_t flags = 0) {
  TableSpec spec;
  spec.version = 0x30;
  spec.standard = true;
  spec.tableFlags = flags;
  spec.fields = {{"NAME", 'C', 5}, {"AGE", 'N', 3}};
  spec.records = {RecordBytes().Text("BOB", 5).Text(" 40", 3), RecordBytes().Text("ANN", 5).Text(" 31", 3),
                  RecordBytes().Text("CAROL", 5).Text(" 52", 3)};
  return spec;
}

// A compact leaf of NAME keys (length 5): 3-byte words of a 16-bit record
// number, 4-bit duplicate and 4-bit trailing counts; key bytes from the end.
void CompactLeaf(Image& f, size_t at, uint16_t attributes, const std::vector<std::pair<std::string, uint32_t>>& keys,
                 uint32_t keyLength) {
  f.Le16(at, attributes).Le16(at + 2, static_cast<uint16_t>(keys.size())).Le32(at + 4, 0xFFFFFFFF).Le32(at + 8, 0xFFFFFFFF);
  f.Le32(at + 14, 0xFFFF).U8(at + 18, 0x0F).U8(at + 19, 0x0F).U8(at + 20, 16).U8(at + 21, 4).U8(at + 22, 4).U8(at + 23, 3);
  size_t end = at + 512;
  uint32_t used = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string key = keys[i].first;
    const uint32_t trail = keyLength - static_cast<uint32_t>(key.size());
    const uint32_t word = keys[i].second | trail << 20;  // no bytes shared with the key before
    f.U8(at + 24 + 3 * i, word & 0xFF).U8(at + 25 + 3 * i, (word >> 8) & 0xFF).U8(at + 26 + 3 * i, word >> 16);
    end -= key.size();
    f.Text(end, key);
    used += 3 + static_cast<uint32_t>(key.size());
  }
  f.Le16(at + 12, static_cast<uint16_t>(488 - used));
}

// A compact tag header (1024 bytes) at at: root, key length, options, the
// key expression in the pool.
void CompactHeader(Image& f, size_t at, uint32_t root, uint16_t keyLength, uint8_t options, const std::string& key) {
  f.Le32(at, root).Le32(at + 4, 0xFFFFFFFF).Le16(at + 12, keyLength).U8(at + 14, options).U8(at + 15, 1);
  f.Le16(at + 0x1F8, static_cast<uint16_t>(key.size() + 1)).Le16(at + 0x1FC, 0).Le16(at + 0x1FE, static_cast<uint16_t>(key.size() + 1));
  f.Text(at + 512, key);
}

const std::vector<std::pair<std::string, uint32_t>> kSorted = {{"ANN", 2}, {"BOB", 1}, {"CAROL", 3}};

Bytes CdxImage() {
  Image f(3072);
  CompactHeader(f, 0, 1024, 10, 0xE0, "");       // the tag directory
  CompactLeaf(f, 1024, 3, {{"NAME", 1536}}, 10);  // one tag, header at 1536
  CompactHeader(f, 1536, 2560, 5, 0x60, "NAME");
  CompactLeaf(f, 2560, 3, kSorted, 5);
  return f.b;
}

Bytes CompactIdxImage() {
  Image f(1536);
  CompactHeader(f, 0, 1024, 5, 0x20, "NAME");
  CompactLeaf(f, 1024, 3, kSorted, 5);
  return f.b;
}

Bytes StandardIdxImage() {
  Image f(1024);
  f.Le32(0, 512).Le32(4, 0xFFFFFFFF).Le32(8, 1024).Le16(12, 5).U8(14, 0).Text(16, "NAME");
  f.Le16(512, 3).Le16(514, 3).Le32(516, 0xFFFFFFFF).Le32(520, 0xFFFFFFFF);
  for (size_t i = 0; i < kSorted.size(); ++i) {
    std::string key = kSorted[i].first;
    key.resize(5, ' ');
    f.Text(524 + 9 * i, key).Be32(524 + 9 * i + 5, kSorted[i].second);
  }
  return f.b;
}

// .NDX entries are 16 bytes: child page, record, 5 key bytes, padding.
void NdxEntry(Image& f, size_t page, size_t i, uint32_t child, uint32_t recno, std::string key) {
  key.resize(5, ' ');
  f.Le32(page + 4 + 16 * i, child).Le32(page + 8 + 16 * i, recno).Text(page + 12 + 16 * i, key);
}

Bytes NdxImage(bool twoLevels) {
  Image f(twoLevels ? 2048 : 1024);
  f.Le32(0, twoLevels ? 3 : 1).Le32(4, twoLevels ? 4 : 2).Le16(12, 5).Le16(14, 31).Le16(16, 0).Le16(18, 16).Text(24, "NAME");
  if (!twoLevels) {
    f.Le32(512, 3);
    for (size_t i = 0; i < 3; ++i) NdxEntry(f, 512, i, 0, kSorted[i].second, kSorted[i].first);
    return f.b;
  }
  f.Le32(512, 2);  // leaf 1: ANN, BOB
  NdxEntry(f, 512, 0, 0, 2, "ANN");
  NdxEntry(f, 512, 1, 0, 1, "BOB");
  f.Le32(1024, 1);  // leaf 2: CAROL
  NdxEntry(f, 1024, 0, 0, 3, "CAROL");
  f.Le32(1536, 1);  // the root: BOB is the last key left of page 1, page 2 after it
  NdxEntry(f, 1536, 0, 1, 0, "BOB");
  NdxEntry(f, 1536, 1, 2, 0, "");
  return f.b;
}

Bytes MdxImage() {
  Image f(4096);
  f.U8(0, 2).Text(4, "PEOPLE").Le16(20, 2).Le16(22, 1024).U8(24, 1).U8(25, 48).U8(26, 32).Le16(28, 1).Le32(32, 8);
  f.Le32(544, 4).Text(548, "NAME").U8(559, 0x10).U8(564, 'C');             // tag table entry
  f.Le32(2048, 6).Le32(2052, 8).U8(2056, 0x10).U8(2057, 'C').Le16(2060, 5)  // tag header page 4
      .Le16(2062, 84).Le16(2066, 12).Text(2072, "NAME");
  f.Le32(3072, 3);  // block at page 6: count, reserved, then record + key per 12 bytes
  for (size_t i = 0; i < 3; ++i) {
    std::string key = kSorted[i].first;
    key.resize(5, ' ');
    f.Le32(3080 + 12 * i, kSorted[i].second).Text(3084 + 12 * i, key);
  }
  return f.b;  // the pointer after the last key is 0: a leaf
}

// .NTX: a 1024-byte header, pages of a count, 5 item offsets, 13-byte items.
void NtxPage(Image& f, size_t page, const std::vector<std::pair<std::string, uint32_t>>& items,
             const std::vector<uint32_t>& lefts) {
  f.Le16(page, static_cast<uint16_t>(items.size()));
  for (size_t i = 0; i < 5; ++i) f.Le16(page + 2 + 2 * i, static_cast<uint16_t>(12 + 13 * i));
  for (size_t i = 0; i <= items.size(); ++i) {
    const size_t at = page + 12 + 13 * i;
    f.Le32(at, lefts.empty() ? 0 : lefts[i]);
    if (i == items.size()) break;
    std::string key = items[i].first;
    key.resize(5, ' ');
    f.Le32(at + 4, items[i].second).Text(at + 8, key);
  }
}

Bytes NtxImage(bool twoLevels) {
  Image f(twoLevels ? 4096 : 2048);
  f.Le16(0, 6).Le16(2, 1).Le32(4, twoLevels ? 3072 : 1024).Le16(12, 13).Le16(14, 5).Le16(18, 4).Le16(20, 2).Text(22, "NAME");
  if (!twoLevels) {
    NtxPage(f, 1024, kSorted, {});
    return f.b;
  }
  NtxPage(f, 1024, {{"ANN", 2}}, {});
  NtxPage(f, 2048, {{"CAROL", 3}}, {});
  NtxPage(f, 3072, {{"BOB", 1}}, {1024, 2048});  // BOB between the two leaves
  return f.b;
}

struct FileCase {
  const char* name;
  Bytes (*image)();
  uint8_t format;
};

Bytes NdxOne() { return NdxImage(false); }
Bytes NdxTwo() { return NdxImage(true); }
Bytes NtxOne() { return NtxImage(false); }
Bytes NtxTwo() { return NtxImage(true); }

const FileCase kFiles[] = {
    {"name.cdx", CdxImage, kIndexCdx},          {"name.idx", CompactIdxImage, kIndexIdxCompact},
    {"std.idx", StandardIdxImage, kIndexIdxStandard}, {"name.ndx", NdxOne, kIndexNdx},
    {"two.ndx", NdxTwo, kIndexNdx},             {"name.mdx", MdxImage, kIndexMdx},
    {"name.ntx", NtxOne, kIndexNtx},            {"two.ntx", NtxTwo, kIndexNtx},
};

using IndexReadTest = EngineTest;

TEST_F(IndexReadTest, FilesWrittenFromTheLayoutsReadInOrder) {
  OpenSpec(ThreePeople(), "people.dbf");
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    IndexFile ix;
    ASSERT_EQ(OpenIndexFile(ix, Put(c.name, c.image()).c_str(), table, "PEOPLE", 0), kIndexOk);
    EXPECT_EQ(ix.format, c.format);
    ASSERT_EQ(ix.tagCount, 1);
    EXPECT_STREQ(ix.tags[0].keyText, "NAME");
    EXPECT_EQ(ix.tags[0].stale, kStaleNone);
    EXPECT_EQ(ix.tags[0].keyLength, 5);
    int code = -1;
    const auto walked = WalkTag(ix, 0, false, &code);
    EXPECT_EQ(code, kIndexOk);
    EXPECT_TRUE(walked == (std::vector<KeyEntry>{{"ANN", 2}, {"BOB", 1}, {"CAROL", 3}}));
    auto back = WalkTag(ix, 0, true, &code);
    EXPECT_TRUE(back == (std::vector<KeyEntry>{{"CAROL", 3}, {"BOB", 1}, {"ANN", 2}}));
    uint32_t count = 0;
    EXPECT_EQ(IndexCountKeys(ix, 0, &count), kIndexOk);
    EXPECT_EQ(count, 3u);
    // Seeking "BO": BOB; "BOZ": CAROL; "D": nothing.
    const std::pair<const char*, const char*> seeks[] = {{"BO   ", "BOB  "}, {"BOZ  ", "CAROL"}, {"D    ", nullptr}};
    for (const auto& [typed, found] : seeks) {
      IndexCursor cursor;
      ASSERT_TRUE(OpenIndexCursor(&cursor, &ix, 0));
      const int seek = IndexSeek(&cursor, reinterpret_cast<const uint8_t*>(typed));
      if (found == nullptr) {
        EXPECT_EQ(seek, kIndexEnd) << typed;
      } else {
        ASSERT_EQ(seek, kIndexOk) << typed;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cursor.key), 5), found) << typed;
      }
      CloseIndexCursor(&cursor);
    }
    CloseIndexFile(ix);
  }
}

// Each case changes one field of a good file; the file either does not
// open (open) or opens and its walk stops with walk.
struct Hostile {
  const char* what;
  const char* file;
  Bytes (*image)();
  size_t at;
  std::vector<uint8_t> bytes;
  int open;
  int walk;
};

TEST_F(IndexReadTest, HostileFieldsAnswerACode) {
  OpenSpec(ThreePeople(), "people.dbf");
  const Hostile cases[] = {
      {"cdx directory root past the end", "a.cdx", CdxImage, 0, {0x00, 0x40, 0, 0}, kIndexBadFile, 0},
      {"cdx key length 0", "b.cdx", CdxImage, 1536 + 12, {0, 0}, kIndexBadFile, 0},
      {"cdx tag header past the end", "c.cdx", CdxImage, 1024 + 24, {0xFF, 0xFF, 0x00}, kIndexBadFile, 0},
      {"cdx leaf word of 1 byte", "d.cdx", CdxImage, 2560 + 23, {1}, kIndexOk, kIndexBadFile},
      {"cdx trailing count past the key", "e.cdx", CdxImage, 2560 + 26, {0xF0}, kIndexOk, kIndexBadFile},
      {"cdx count past the page", "f.cdx", CdxImage, 2560 + 2, {0xF4, 0x01}, kIndexOk, kIndexBadFile},
      {"cdx attributes of no page kind", "g.cdx", CdxImage, 2560, {9}, kIndexOk, kIndexBadFile},
      {"cdx expression place past the pool", "h.cdx", CdxImage, 1536 + 0x1FC, {0xFF, 0x01}, kIndexBadFile, 0},
      {"idx root inside the header", "a.idx", StandardIdxImage, 0, {0, 0, 0, 0}, kIndexOk, kIndexBadFile},
      {"ndx entry size not key + 8", "a.ndx", NdxOne, 18, {12, 0}, kIndexBadFile, 0},
      {"ndx root 0", "b.ndx", NdxOne, 0, {0, 0, 0, 0}, kIndexBadFile, 0},
      {"ndx root past the end", "c.ndx", NdxOne, 0, {9, 0, 0, 0}, kIndexOk, kIndexBadFile},
      {"ndx child is the page itself", "d.ndx", NdxTwo, 1536 + 4, {3, 0, 0, 0}, kIndexOk, kIndexTooDeep},
      {"ndx count past the page", "e.ndx", NdxOne, 512, {0xFF, 0xFF, 0xFF, 0x7F}, kIndexOk, kIndexBadFile},
      {"mdx 60 tags", "a.mdx", MdxImage, 28, {60, 0}, kIndexBadFile, 0},
      {"mdx block size 100", "b.mdx", MdxImage, 22, {100, 0}, kIndexBadFile, 0},
      {"mdx numeric key of 5 bytes", "c.mdx", MdxImage, 2057, {'N'}, kIndexBadFile, 0},
      {"mdx tag header past the end", "d.mdx", MdxImage, 544, {0xFF, 0, 0, 0}, kIndexBadFile, 0},
      {"ntx signature", "a.ntx", NtxOne, 0, {9, 0}, kIndexBadFile, 0},
      {"ntx item offset past the page", "b.ntx", NtxOne, 1026, {0xFA, 0x03}, kIndexOk, kIndexBadFile},
      {"ntx more items than the header allows", "c.ntx", NtxOne, 1024, {9, 0}, kIndexOk, kIndexBadFile},
      {"ntx leaf and inner items mixed", "d.ntx", NtxOne, 1024 + 25, {1, 4, 0, 0}, kIndexOk, kIndexBadFile},
      {"ntx max items beyond a page", "e.ntx", NtxOne, 18, {0xFF, 0}, kIndexBadFile, 0},
  };
  for (const Hostile& h : cases) {
    SCOPED_TRACE(h.what);
    Bytes bytes = h.image();
    std::copy(h.bytes.begin(), h.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(h.at));
    IndexFile ix;
    const int code = OpenIndexFile(ix, Put(h.file, bytes).c_str(), table, "PEOPLE", 1);
    EXPECT_EQ(code, h.open);
    if (code != kIndexOk) {
      EXPECT_EQ(ix.file, kNoFile);
      continue;
    }
    int walk = -1;
    WalkTag(ix, 0, false, &walk);
    EXPECT_EQ(walk, h.walk);
    CloseIndexFile(ix);
  }
}

// A .MDX block of 4-byte keys filled to its last byte holds one entry more
// than the writer ever puts in one: an insert into it answers a code.
TEST_F(IndexReadTest, AnInsertIntoAnOverfullPageAnswersACode) {
  OpenSpec(ThreePeople(), "people.dbf");
  Image f(4096);
  f.b = MdxImage();
  f.Le16(2060, 4).Le16(2066, 8).Le32(3072, 127);
  for (uint32_t i = 0; i < 127; ++i) f.Le32(3080 + 8 * i, i + 1).Text(3084 + 8 * i, "K" + std::to_string(100 + i).substr(0, 3));
  IndexFile ix;
  ASSERT_EQ(OpenIndexFile(ix, Put("full.mdx", f.b).c_str(), table, "PEOPLE", 0), kIndexOk);
  int walk = -1;
  EXPECT_EQ(WalkTag(ix, 0, false, &walk).size(), 127u);
  EXPECT_EQ(walk, kIndexOk);
  EXPECT_EQ(IndexInsertEntry(ix, 0, reinterpret_cast<const uint8_t*>("K555"), 200), kIndexBadFile);
  CloseIndexFile(ix);
}

TEST_F(IndexReadTest, EveryCutOfEveryFileAnswersACode) {
  OpenSpec(ThreePeople(), "people.dbf");
  MemoryVolume volume;
  for (const FileCase& c : kFiles) {
    const Bytes whole = c.image();
    for (size_t length = 0; length < whole.size(); length += 3) {
      IndexFile ix;
      volume.Put(c.name, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
      if (OpenIndexFile(ix, c.name, table, "PEOPLE", 1) != kIndexOk) continue;
      int walk = -1;
      const auto walked = WalkTag(ix, 0, false, &walk);
      EXPECT_NE(walk, kIndexOk) << c.name << " cut at " << length;
      CloseIndexFile(ix);
    }
  }
}

TEST_F(IndexReadTest, TagsThatCannotBeKeptCurrentSayWhy) {
  OpenSpec(ThreePeople(), "people.dbf");
  struct Case {
    const char* what;
    const char* key;
    const char* collation;
    uint8_t stale;
  };
  const Case cases[] = {
      {"a user's function", "MYKEY(NAME)", "", kStaleExpression},
      {"a general collation", "NAME", "GENERAL", kStaleCollation},
      {"a number in a 5-byte key", "AGE", "", kStaleKeyType},
      {"upper case keys", "UPPER(NAME)", "MACHINE", kStaleNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image f(1536);
    CompactHeader(f, 0, 1024, 5, 0x20, c.key);
    f.Text(0x1EE, c.collation);
    CompactLeaf(f, 1024, 3, kSorted, 5);
    IndexFile ix;
    ASSERT_EQ(OpenIndexFile(ix, Put("x.idx", f.b).c_str(), table, "PEOPLE", 0), kIndexOk);
    EXPECT_EQ(ix.tags[0].stale, c.stale);
    EXPECT_STREQ(ix.tags[0].collation, c.collation[0] == '\0' ? "MACHINE" : c.collation);
    CloseIndexFile(ix);
  }
}

TEST_F(IndexReadTest, ATablesIndexesAreItsStructuralOneAndThoseBesideIt) {
  const std::string table = Put("people.dbf", TableBytes(ThreePeople(0x01)));
  Put("PEOPLE.CDX", CdxImage());
  Put("name.ndx", NdxOne());
  Put("name.ntx", NtxOne());
  // An index of another table: its key names a field people.dbf lacks.
  Bytes other = NdxOne();
  std::copy_n("ZIP\0", 4, other.begin() + 24);
  Put("zip.ndx", other);
  Put("notes.txt", Bytes{'x'});
  DbfTable t;
  ASSERT_FALSE(OpenFailed(OpenTable(t, table.c_str(), 0)));
  TableIndexes set;
  OpenTableIndexes(t, table.c_str(), 0, &set);
  EXPECT_EQ(set.structuralMissing, 0);
  ASSERT_EQ(set.count, 3);
  EXPECT_EQ(set.files[0].format, kIndexCdx);
  EXPECT_EQ(set.files[0].structural, 1);
  std::vector<uint8_t> formats = {set.files[1].format, set.files[2].format};
  std::sort(formats.begin(), formats.end());
  EXPECT_EQ(formats, (std::vector<uint8_t>{kIndexNdx, kIndexNtx}));
  CloseTableIndexes(&set);
  CloseTable(t);
  // Without the flag the .CDX is not the table's; with the flag and no file
  // the set says so.
  std::filesystem::remove(Path("PEOPLE.CDX"));
  ASSERT_FALSE(OpenFailed(OpenTable(t, table.c_str(), 0)));
  OpenTableIndexes(t, table.c_str(), 0, &set);
  EXPECT_EQ(set.structuralMissing, 1);
  EXPECT_EQ(set.count, 2);
  CloseTableIndexes(&set);
  CloseTable(t);
}

}  // namespace
