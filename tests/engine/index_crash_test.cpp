// What a crash leaves of an index file in every format: a run of record
// changes (edits, appends, names moved to the end so that pages empty,
// enough of them that pages split up to a new root) through the two steps
// around each record's write, cut off after every change it makes to the
// volume. The files left are read back: every record is found under the
// key its current bytes give (I2), the tree walks without a fault (I3, I4,
// I6), and the only entries beside those are old keys of the records the
// run changed (I2, I5). A rebuild is the old file or the new one (R4).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "crash_points.h"
#include "engine/field_values.h"
#include "engine/index_build.h"
#include "engine/index_open.h"
#include "engine/index_write.h"
#include "engine_test.h"
#include "index_tables.h"

namespace {

using FormatCase = IndexFormatCase;
constexpr const IndexFormatCase (&kFormats)[6] = kIndexFormats;

using Entry = std::pair<std::string, uint32_t>;

class IndexCrashTest : public EngineTest {
 protected:
  static constexpr uint32_t kRecords = 120;

  // The table and its index of NAME before the run.
  Files Before(const FormatCase& f) {
    Files files;
    MemoryVolume volume;
    volume.Put("people.dbf", TableBytes(PeopleTable(21, kRecords)));
    DbfTable t;
    EXPECT_FALSE(OpenFailed(OpenTable(t, "people.dbf", 0)));
    const IndexTagSpec spec = {"NAME", "NAME", nullptr, 0, 0, 0};
    EXPECT_EQ(BuildIndexFile(f.file, f.format, t, "PEOPLE", &spec, 1, 0), kIndexOk);
    CloseTable(t);
    return volume.Now();
  }
  // The run: every change through the index and the record's write.
  static void Run(const FormatCase& f) {
    DbfTable t;
    IndexFile ix;
    if (OpenFailed(OpenTable(t, "people.dbf", 0))) return;
    if (OpenIndexFile(ix, f.file, t, "PEOPLE", 0) == kIndexOk) {
      for (uint32_t step = 0; step < 40; ++step) {
        const bool append = step % 3 == 0;
        const uint32_t n = append ? t.header.recordCount + 1 : 1 + (step * 37) % kRecords;
        if (ReadRecord(t, append ? 1 : n) != kRecordOk) break;
        const Bytes before(t.recordBuffer, t.recordBuffer + t.header.recordLength);
        t.currentField = t.firstField;
        // Appends sort last ("zz…"), edits move a name to the front or the end.
        const std::string name = append ? "zz" + std::to_string(100 + step) : (step % 2 ? "zy" : "aa") + std::to_string(step);
        SetFieldText(t, name.c_str());
        const Bytes after(t.recordBuffer, t.recordBuffer + t.header.recordLength);
        if (IndexAddKeys(ix, t, n, append ? nullptr : before.data(), after.data()) != kIndexOk) break;
        if ((append ? AppendRecordAndCount(t) : WriteRecord(t)) != kRecordOk) break;
        if (IndexDropKeys(ix, t, n, append ? nullptr : before.data(), after.data()) != kIndexOk) break;
      }
    }
    CloseIndexFile(ix);
    CloseTable(t);
  }
  // Every name a record held at some point of the run, before or after.
  static std::set<Entry> EverHeld() {
    std::set<Entry> held;
    for (uint32_t n = 1; n <= kRecords; ++n) {
      std::string name = PersonAt(21, n).name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      held.insert({name, n});
    }
    uint32_t count = kRecords;
    for (uint32_t step = 0; step < 40; ++step) {
      const bool append = step % 3 == 0;
      const uint32_t n = append ? ++count : 1 + (step * 37) % kRecords;
      held.insert({append ? "zz" + std::to_string(100 + step) : (step % 2 ? "zy" : "aa") + std::to_string(step), n});
    }
    return held;
  }
  // What the files left give: the key each record's bytes give now, and the
  // entries the index walks.
  static void Check(const FormatCase& f, const Files& left, bool end, const std::set<Entry>& held) {
    const TableRead read = ReadTable(left, "people.dbf");
    ASSERT_FALSE(OpenFailed(read.open));
    ASSERT_FALSE(read.readError);
    std::multiset<Entry> required;
    for (uint32_t n = 1; n <= read.records.size(); ++n) {
      std::string name(read.records[n - 1].begin() + 1, read.records[n - 1].begin() + 11);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      required.insert({name, n});
    }
    MemoryVolume volume;
    for (const auto& [path, bytes] : left) volume.Put(path, bytes);
    DbfTable t;
    ASSERT_FALSE(OpenFailed(OpenTable(t, "people.dbf", 1)));
    IndexFile ix;
    ASSERT_EQ(OpenIndexFile(ix, f.file, t, "PEOPLE", 1), kIndexOk);
    int code = -1;
    const auto walked = WalkTag(ix, 0, false, &code);
    CloseIndexFile(ix);
    CloseTable(t);
    ASSERT_EQ(code, kIndexOk);
    std::multiset<Entry> found;
    for (const KeyEntry& e : walked) found.insert({e.key, e.recno});
    for (const Entry& e : required) EXPECT_TRUE(found.count(e) > 0) << "missing " << e.first << " " << e.second;
    for (const Entry& e : found) {
      if (required.count(e) == 0) {
        EXPECT_EQ(held.count(e), 1u) << "stray " << e.first << " " << e.second;
      }
    }
    if (end) {
      EXPECT_TRUE(found == required);
    }
  }
};

TEST_F(IndexCrashTest, EveryCutOffFindsEveryRecordUnderItsKey) {
  const std::set<Entry> held = EverHeld();
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.file);
    const Files before = Before(f);
    // The pages of .NTX and .MDX span two 512-byte blocks, which a crash
    // that keeps any blocks may tear apart; without a journal of their own
    // they hold when a crash keeps a prefix of each file's writes (I7).
    const bool twoBlockPages = f.format == kIndexNtx || f.format == kIndexMdx;
    const uint32_t changes = EveryCrash(
        before, [&] { Run(f); },
        [&](const Files& left, bool end) { ASSERT_NO_FATAL_FAILURE(Check(f, left, end, held)); },
        twoBlockPages ? std::vector<CrashModel>{kEveryCrashModel[0]} : kEveryCrashModel);
    EXPECT_GE(changes, 120u);  // 40 record writes, their keys in and out, splits
  }
}

TEST_F(IndexCrashTest, ARebuildIsTheOldFileOrTheWholeNewOne) {
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.file);
    const Files before = Before(f);
    Files after;
    {
      MemoryVolume volume;
      for (const auto& [path, bytes] : before) volume.Put(path, bytes);
      Run(f);
      after = volume.Now();
    }
    // The index of `before` over the table of `after` is stale; the rebuild
    // makes the new one from the table.
    Files stale = after;
    stale[f.file] = before.at(f.file);
    auto rebuild = [&] {
      DbfTable t;
      IndexFile ix;
      if (OpenFailed(OpenTable(t, "people.dbf", 0))) return;
      if (OpenIndexFile(ix, f.file, t, "PEOPLE", 0) == kIndexOk) RebuildIndexFile(ix, t, "PEOPLE");
      CloseIndexFile(ix);
      CloseTable(t);
    };
    EveryCrash(stale, rebuild, [&](const Files& left, bool end) {
      ASSERT_EQ(left.count(f.file), 1u);
      const Bytes& index = left.at(f.file);
      if (end) {
        EXPECT_NE(index, before.at(f.file));
      } else if (index != before.at(f.file)) {
        // Replaced: then the new file is whole and current.
        ASSERT_NO_FATAL_FAILURE(Check(f, left, true, {}));
      }
      EXPECT_LE(left.size(), 3u);  // the table, the index, at most the temporary file
    });
  }
}

}  // namespace
