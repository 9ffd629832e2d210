// Keeping index files current, in every format: records edited, appended
// and flagged through the two steps around the record's write, thousands
// of times, so that pages split and empty; after each round every tag
// walks exactly the entries the records' current values give. A change
// costs a bounded number of page reads and writes whatever the table's
// size; a rebuild gives the same walk as the changes did.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/field_values.h"
#include "engine/index_build.h"
#include "engine/index_keys.h"
#include "engine/index_open.h"
#include "engine/index_write.h"
#include "engine_test.h"
#include "index_tables.h"

namespace {

using FormatCase = IndexFormatCase;
constexpr const IndexFormatCase (&kFormats)[6] = kIndexFormats;

uint32_t Next(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The text a tag's key shows for a record's values.
std::string KeyText(const std::string& expression, const PersonValues& v) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d%02d%02d", static_cast<int>(v.year), static_cast<int>(v.month),
                static_cast<int>(v.day));
  if (expression == "DAY") return day;
  if (expression == "QTY") {
    char out[32];
    auto [end, error] = std::to_chars(out, out + sizeof out, v.qty);
    return std::string(out, end);
  }
  if (expression == "UPPER(NAME)") return Trimmed(Upper(v.name));
  return Trimmed(v.name);
}

class IndexWriteTest : public EngineTest {
 protected:
  std::vector<PersonValues> rows;  // the records' current values, 0-based

  void Open(uint32_t seed, uint32_t count) {
    OpenSpec(PeopleTable(seed, count), "people.dbf");
    rows.clear();
    for (uint32_t n = 1; n <= count; ++n) rows.push_back(PersonAt(seed, n));
  }
  // Puts v into the record buffer, field by field.
  void Store(const PersonValues& v) {
    char qty[16], day[16];
    std::snprintf(qty, sizeof qty, "%.2f", v.qty);
    std::snprintf(day, sizeof day, "%04d%02d%02d", static_cast<int>(v.year), static_cast<int>(v.month),
                  static_cast<int>(v.day));
    const std::string texts[4] = {Trimmed(v.name), qty, day, v.flag ? "T" : "F"};
    for (uint32_t f = 0; f < 4; ++f) {
      SelectField(table, f);
      ASSERT_EQ(SetFieldText(table, texts[f].c_str()), kStoreDone);
    }
    table.recordBuffer[0] = v.deleted ? '*' : ' ';
  }
  // Record n takes v (n past the count: appended), with every index kept.
  void Change(std::vector<IndexFile*> files, uint32_t n, const PersonValues& v) {
    const bool append = n > table.header.recordCount;
    ASSERT_EQ(ReadRecord(table, append ? 1 : n), kRecordOk);
    const Bytes before(table.recordBuffer, table.recordBuffer + table.header.recordLength);
    Store(v);
    const Bytes after(table.recordBuffer, table.recordBuffer + table.header.recordLength);
    for (IndexFile* ix : files) ASSERT_EQ(IndexAddKeys(*ix, table, n, append ? nullptr : before.data(), after.data()), kIndexOk);
    ASSERT_EQ(append ? AppendRecordAndCount(table) : WriteRecord(table), kRecordOk);
    for (IndexFile* ix : files) ASSERT_EQ(IndexDropKeys(*ix, table, n, append ? nullptr : before.data(), after.data()), kIndexOk);
    if (append) rows.push_back(v);
    else rows[n - 1] = v;
  }
  // The entries tag must hold now, ordered by key (then by record).
  std::vector<KeyEntry> Expected(const IndexTag& tag) const {
    const std::string expression = tag.keyText;
    const bool live = std::string(tag.forText) == ".NOT. DELETED()";
    std::vector<std::pair<PersonValues, uint32_t>> taken;
    for (uint32_t n = 1; n <= rows.size(); ++n)
      if (!live || !rows[n - 1].deleted) taken.push_back({rows[n - 1], n});
    auto less = [&](const auto& a, const auto& b) {
      if (expression == "QTY") return a.first.qty < b.first.qty;
      if (expression == "DAY") return KeyText("DAY", a.first) < KeyText("DAY", b.first);
      const std::string x = expression == "NAME" ? a.first.name : Upper(a.first.name);
      const std::string y = expression == "NAME" ? b.first.name : Upper(b.first.name);
      return x < y;
    };
    std::stable_sort(taken.begin(), taken.end(), less);
    std::vector<KeyEntry> out;
    for (const auto& [v, n] : taken) out.push_back({KeyText(expression, v), n});
    return out;
  }
  // Every tag walks what the records give: the same keys in the same order
  // and, as multisets of (key, record), the same entries.
  void ExpectCurrent(IndexFile& ix) {
    for (uint16_t t = 0; t < ix.tagCount; ++t) {
      SCOPED_TRACE(ix.tags[t].name);
      int code = -1;
      auto walked = WalkTag(ix, t, false, &code);
      ASSERT_EQ(code, kIndexOk);
      auto expected = Expected(ix.tags[t]);
      ASSERT_EQ(walked.size(), expected.size());
      for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i].key, expected[i].key) << i;
      auto byEntry = [](const KeyEntry& a, const KeyEntry& b) { return a.key != b.key ? a.key < b.key : a.recno < b.recno; };
      std::sort(walked.begin(), walked.end(), byEntry);
      std::sort(expected.begin(), expected.end(), byEntry);
      ASSERT_TRUE(walked == expected);
      auto backwards = WalkTag(ix, t, true, &code);
      ASSERT_EQ(backwards.size(), walked.size());
    }
  }
  // A value for a change: mostly new names, some the same name as another
  // record (equal keys), some far at the end of the order.
  PersonValues Changed(uint32_t* state) {
    PersonValues v = PersonAt(Next(state), Next(state));
    switch (Next(state) % 6) {
      case 0: v.name = rows[Next(state) % rows.size()].name; break;
      case 1: v.name = std::string("zz") + static_cast<char>('a' + Next(state) % 26) + "       "; break;
      case 2: v.qty = rows[Next(state) % rows.size()].qty; break;
      default: break;
    }
    v.name.resize(10, ' ');
    return v;
  }
};

const IndexTagSpec kThree[] = {{"NAME", "NAME", nullptr, 0, 0, 0},
                               {"QTY", "QTY", ".NOT. DELETED()", 0, 0, 0},
                               {"DAY", "DAY", nullptr, 0, 0, 0}};

TEST_F(IndexWriteTest, ThousandsOfChangesKeepEveryFormatCurrent) {
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.file);
    Open(11, 300);
    const bool multi = f.format == kIndexCdx || f.format == kIndexMdx;
    // .NDX and .NTX headers have no place for a FOR clause.
    const IndexTagSpec noFor = {"QTY", "QTY", nullptr, 0, 0, 0};
    const bool hasFor = f.format != kIndexNdx && f.format != kIndexNtx;
    std::vector<IndexFile> files(multi ? 1 : 3);
    std::vector<IndexFile*> open;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string path = Path(std::to_string(i) + f.file);
      const IndexTagSpec* specs = multi ? kThree : (i == 1 && !hasFor ? &noFor : &kThree[i]);
      ASSERT_EQ(BuildIndexFile(path.c_str(), f.format, table, "PEOPLE", specs, multi ? 3 : 1, 0), kIndexOk);
      ASSERT_EQ(OpenIndexFile(files[i], path.c_str(), table, "PEOPLE", 0), kIndexOk);
      open.push_back(&files[i]);
    }
    uint32_t state = 5;
    for (int round = 0; round < 6; ++round) {
      for (int change = 0; change < 500; ++change) {
        const uint32_t n = Next(&state) % 10 == 0 ? table.header.recordCount + 1 : 1 + Next(&state) % table.header.recordCount;
        ASSERT_NO_FATAL_FAILURE(Change(open, n, Changed(&state)));
      }
      // Then every name of one letter moves to the end: leaves empty out.
      const char letter = "abcdef"[round];
      for (uint32_t n = 1; n <= rows.size(); ++n) {
        if (std::tolower(static_cast<unsigned char>(rows[n - 1].name[0])) != letter) continue;
        PersonValues v = rows[n - 1];
        v.name = "zzz" + v.name.substr(0, 7);
        ASSERT_NO_FATAL_FAILURE(Change(open, n, v));
      }
      for (IndexFile& ix : files) ASSERT_NO_FATAL_FAILURE(ExpectCurrent(ix));
    }
    // Opened again from the file, the same.
    for (IndexFile& ix : files) {
      std::string path = ix.path;
      CloseIndexFile(ix);
      ASSERT_EQ(OpenIndexFile(ix, path.c_str(), table, "PEOPLE", 0), kIndexOk);
      ASSERT_NO_FATAL_FAILURE(ExpectCurrent(ix));
      // A rebuild gives the same walk.
      ASSERT_EQ(RebuildIndexFile(ix, table, "PEOPLE"), kIndexOk);
      ASSERT_NO_FATAL_FAILURE(ExpectCurrent(ix));
      CloseIndexFile(ix);
    }
    CloseTable(table);
  }
}

// Keys that seldom repeat, and NAME, whose keys repeat hundreds of times:
// equal keys stand in record order, found by key and record through the
// inner pages that hold records, by a binary search over the children of
// an equal key through those that do not.
TEST_F(IndexWriteTest, AChangeCostsAFewPagesWhateverTheTableSize) {
  const IndexTagSpec distinct = {"KEY", "UPPER(NAME)+DTOS(DAY)+STR(QTY,8,2)", nullptr, 0, 0, 0};
  for (const FormatCase& f : kFormats)
    for (const IndexTagSpec* spec : {&distinct, &kThree[0]}) {
    std::vector<uint64_t> worst;
    std::vector<double> mean;
    for (uint32_t count : {2000u, 40000u}) {
      SCOPED_TRACE(std::string(f.file) + " " + spec->keyText + " " + std::to_string(count));
      Open(3, count);
      IndexFile ix;
      const std::string path = Path(f.file);
      ASSERT_EQ(BuildIndexFile(path.c_str(), f.format, table, "PEOPLE", spec, 1, 0), kIndexOk);
      ASSERT_EQ(OpenIndexFile(ix, path.c_str(), table, "PEOPLE", 0), kIndexOk);
      uint32_t state = 9;
      uint64_t most = 0;
      const uint64_t start = ix.pageReads + ix.pageWrites;
      for (int change = 0; change < 300; ++change) {
        const uint64_t before = ix.pageReads + ix.pageWrites;
        ASSERT_NO_FATAL_FAILURE(Change({&ix}, 1 + Next(&state) % count, Changed(&state)));
        most = std::max(most, ix.pageReads + ix.pageWrites - before);
      }
      worst.push_back(most);
      mean.push_back(static_cast<double>(ix.pageReads + ix.pageWrites - start) / 300);
      CloseIndexFile(ix);
      CloseTable(table);
    }
    // Twenty times the records: the small file's pages all stay in the
    // cache, the large one's leaves are read (the new key's, the old one's,
    // a few more where a search among equal keys probes them) and written;
    // a split now and then writes a few pages more.
    EXPECT_LE(mean[1], mean[0] + 5) << f.file << " " << spec->keyText;
    EXPECT_LE(mean[1], 12.0) << f.file << " " << spec->keyText;
    EXPECT_LE(worst[1], 48u) << f.file << " " << spec->keyText;
  }
}

TEST_F(IndexWriteTest, NothingIsWrittenForATagThatCannotBeKeptCurrent) {
  Open(2, 50);
  const IndexTagSpec specs[] = {{"NAME", "NAME", nullptr, 0, 0, 0}, {"ONCE", "NAME", nullptr, 1, 0, 0}};
  const std::string path = Path("t.cdx");
  ASSERT_EQ(BuildIndexFile(path.c_str(), kIndexCdx, table, "PEOPLE", specs, 2, 1), kIndexOk);
  const Bytes built = Contents(path);
  IndexFile ix;
  ASSERT_EQ(OpenIndexFile(ix, path.c_str(), table, "PEOPLE", 0), kIndexOk);
  EXPECT_EQ(IndexStaleTag(ix), ix.tags[0].unique ? 0 : 1);
  ASSERT_EQ(ReadRecord(table, 1), kRecordOk);
  const Bytes before(table.recordBuffer, table.recordBuffer + table.header.recordLength);
  Store(PersonAt(99, 1));
  EXPECT_EQ(IndexAddKeys(ix, table, 1, before.data(), table.recordBuffer), kIndexNotCurrent);
  EXPECT_EQ(IndexDropKeys(ix, table, 1, before.data(), table.recordBuffer), kIndexNotCurrent);
  CloseIndexFile(ix);
  EXPECT_EQ(Contents(path), built);
  // A FOR clause where the header has no place for one.
  const IndexTagSpec filtered = {"QTY", "QTY", "QTY > 0", 0, 0, 0};
  EXPECT_EQ(BuildIndexFile(Path("f.ndx").c_str(), kIndexNdx, table, "PEOPLE", &filtered, 1, 0), kIndexNotCurrent);
  EXPECT_EQ(BuildIndexFile(Path("f.ntx").c_str(), kIndexNtx, table, "PEOPLE", &filtered, 1, 0), kIndexNotCurrent);
  // Read-only: the same answer, the file untouched.
  IndexFile readOnly;
  const IndexTagSpec one = specs[0];
  ASSERT_EQ(BuildIndexFile(path.c_str(), kIndexCdx, table, "PEOPLE", &one, 1, 1), kIndexOk);
  ASSERT_EQ(OpenIndexFile(readOnly, path.c_str(), table, "PEOPLE", 1), kIndexOk);
  EXPECT_EQ(IndexAddKeys(readOnly, table, 1, before.data(), table.recordBuffer), kIndexReadOnly);
  CloseIndexFile(readOnly);
}

TEST_F(IndexWriteTest, ACursorStartedAgainAfterAChangeSeesIt) {
  Open(3, 400);
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.file);
    const std::string path = Path(f.file);
    ASSERT_EQ(BuildIndexFile(path.c_str(), f.format, table, "PEOPLE", kThree, 1, 0), kIndexOk);
    IndexFile ix;
    ASSERT_EQ(OpenIndexFile(ix, path.c_str(), table, "PEOPLE", 0), kIndexOk);
    IndexCursor c;
    ASSERT_TRUE(OpenIndexCursor(&c, &ix, 0));
    ASSERT_EQ(IndexFirst(&c), kIndexOk);
    ASSERT_EQ(IndexLast(&c), kIndexOk);
    // Keys before the first and past the last, inserted after the walk.
    uint8_t low[kIndexKeyMax], high[kIndexKeyMax];
    ASSERT_TRUE(IndexKeyFromText(ix, ix.tags[0], "A", low));
    ASSERT_TRUE(IndexKeyFromText(ix, ix.tags[0], "zzzz", high));
    ASSERT_EQ(IndexInsertEntry(ix, 0, low, 401), kIndexOk);
    ASSERT_EQ(IndexInsertEntry(ix, 0, high, 402), kIndexOk);
    ASSERT_EQ(IndexFirst(&c), kIndexOk);
    EXPECT_EQ(c.recno, 401u);
    ASSERT_EQ(IndexLast(&c), kIndexOk);
    EXPECT_EQ(c.recno, 402u);
    ASSERT_EQ(IndexSeek(&c, low), kIndexOk);
    EXPECT_EQ(c.recno, 401u);
    CloseIndexCursor(&c);
    CloseIndexFile(ix);
  }
}

}  // namespace
