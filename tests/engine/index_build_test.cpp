// Index files of every format written from a table's records and read
// back: each tag walks in the order the records' values give, forwards and
// backwards, seeks land on the first key at or past a value, and the FOR
// clause and unique tags take the records they should. The expected keys
// are computed here from the records' values, not through the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/index_build.h"
#include "engine/index_cursor.h"
#include "engine/index_keys.h"
#include "engine/index_open.h"
#include "engine_test.h"
#include "index_tables.h"

namespace {

using FormatCase = IndexFormatCase;
constexpr const IndexFormatCase (&kFormats)[6] = kIndexFormats;

std::string Shortest(double x) {
  char out[64];
  auto [end, error] = std::to_chars(out, out + sizeof out, x);
  return std::string(out, end);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Dtos(const PersonValues& v) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d%02d%02d", static_cast<int>(v.year), static_cast<int>(v.month),
                static_cast<int>(v.day));
  return out;
}

// A key expression, the text its key shows for a record, and the order.
struct KeyCase {
  const char* expression;
  std::function<std::string(const PersonValues&)> text;
  std::function<bool(const PersonValues&, const PersonValues&)> less;
};

const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      {"NAME", [](const PersonValues& v) { return Trimmed(v.name); },
       [](const PersonValues& a, const PersonValues& b) { return a.name < b.name; }},
      {"QTY", [](const PersonValues& v) { return Shortest(v.qty); },
       [](const PersonValues& a, const PersonValues& b) { return a.qty < b.qty; }},
      {"DAY", [](const PersonValues& v) { return Dtos(v); },
       [](const PersonValues& a, const PersonValues& b) { return Dtos(a) < Dtos(b); }},
      {"UPPER(NAME)+DTOS(DAY)",
       [](const PersonValues& v) {
         std::string s = v.name;
         for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return s + Dtos(v);
       },
       [](const PersonValues& a, const PersonValues& b) {
         std::string x = a.name, y = b.name;
         for (char& c : x) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         for (char& c : y) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return x + Dtos(a) < y + Dtos(b);
       }},
  };
  return cases;
}

// The entries a tag must hold: records taken by keep, ordered by the key
// and then by record; with unique only the first record of each key.
std::vector<KeyEntry> Expected(uint32_t seed, uint32_t count, const KeyCase& k,
                               const std::function<bool(const PersonValues&)>& keep, bool unique) {
  std::vector<std::pair<PersonValues, uint32_t>> rows;
  for (uint32_t n = 1; n <= count; ++n)
    if (keep(PersonAt(seed, n))) rows.push_back({PersonAt(seed, n), n});
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return k.less(a.first, b.first); });
  std::vector<KeyEntry> out;
  for (const auto& [v, n] : rows) {
    if (unique && !out.empty() && out.back().key == k.text(v)) continue;
    out.push_back({k.text(v), n});
  }
  return out;
}

class IndexBuildTest : public EngineTest {
 protected:
  static constexpr uint32_t kSeed = 7;
  static constexpr uint32_t kCount = 3000;  // several levels in every format

  void SetUp() override {
    EngineTest::SetUp();
    OpenSpec(PeopleTable(kSeed, kCount), "people.dbf");
  }
  // Builds one tag into name and opens it.
  void Build(const FormatCase& f, const IndexTagSpec& spec, IndexFile& ix) {
    ASSERT_EQ(BuildIndexFile(Path(f.file).c_str(), f.format, table, "PEOPLE", &spec, 1, 0), kIndexOk);
    ASSERT_EQ(OpenIndexFile(ix, Path(f.file).c_str(), table, "PEOPLE", 0), kIndexOk);
    ASSERT_EQ(ix.format, f.format);
    ASSERT_EQ(ix.tagCount, 1);
  }
};

TEST_F(IndexBuildTest, EveryFormatWalksInTheRecordsOrder) {
  for (const FormatCase& f : kFormats) {
    for (const KeyCase& k : KeyCases()) {
      SCOPED_TRACE(std::string(f.file) + " " + k.expression);
      IndexFile ix;
      Build(f, {"KEY", k.expression, nullptr, 0, 0, 0}, ix);
      const auto expected = Expected(kSeed, kCount, k, [](const PersonValues&) { return true; }, false);
      int code = -1;
      const auto walked = WalkTag(ix, 0, false, &code);
      // A step reads a page only where it crosses into another one: the
      // whole walk reads no page twice (opened for reading: no cache).
      IndexFile reader;
      ASSERT_EQ(OpenIndexFile(reader, ix.path, table, "PEOPLE", 1), kIndexOk);
      EXPECT_EQ(WalkTag(reader, 0).size(), walked.size());
      EXPECT_LE(reader.pageReads, reader.length / reader.pageSize);
      CloseIndexFile(reader);
      EXPECT_EQ(code, kIndexOk);
      ASSERT_EQ(walked.size(), expected.size());
      for (size_t i = 0; i < walked.size(); ++i) ASSERT_TRUE(walked[i] == expected[i]) << i;
      auto backwards = WalkTag(ix, 0, true, &code);
      std::reverse(backwards.begin(), backwards.end());
      EXPECT_EQ(code, kIndexOk);
      EXPECT_TRUE(backwards == walked);
      EXPECT_EQ(ix.tags[0].stale, kStaleNone);
      CloseIndexFile(ix);
    }
  }
}

TEST_F(IndexBuildTest, SeekFindsTheFirstKeyAtOrPastAValue) {
  struct SeekCase {
    const char* expression;
    const char* typed;
  };
  const SeekCase cases[] = {{"NAME", "Ev"}, {"NAME", "zz"}, {"NAME", ""}, {"QTY", "-12.5"},
                            {"QTY", "999999"}, {"DAY", "20050615"}, {"DAY", "19000101"}};
  for (const FormatCase& f : kFormats) {
    for (const SeekCase& s : cases) {
      SCOPED_TRACE(std::string(f.file) + " " + s.expression + " " + s.typed);
      IndexFile ix;
      Build(f, {"KEY", s.expression, nullptr, 0, 0, 0}, ix);
      const auto walked = WalkTag(ix, 0);
      uint8_t key[kIndexKeyMax];
      ASSERT_TRUE(IndexKeyFromText(ix, ix.tags[0], s.typed, key));
      // The first walked entry whose key is not below the typed key.
      size_t first = 0;
      IndexCursor probe;
      ASSERT_TRUE(OpenIndexCursor(&probe, &ix, 0));
      for (int step = IndexFirst(&probe); step == kIndexOk; step = IndexNext(&probe), ++first) {
        if (CompareIndexKeys(ix.tags[0], probe.key, key) >= 0) break;
      }
      CloseIndexCursor(&probe);
      IndexCursor c;
      ASSERT_TRUE(OpenIndexCursor(&c, &ix, 0));
      const uint64_t reads = ix.pageReads;
      const int code = IndexSeek(&c, key);
      if (first == walked.size()) {
        EXPECT_EQ(code, kIndexEnd);
      } else {
        ASSERT_EQ(code, kIndexOk);
        char text[2 * kIndexKeyMax + 1];
        IndexKeyText(ix, ix.tags[0], c.key, text);
        EXPECT_EQ(text, walked[first].key);
        EXPECT_LE(ix.pageReads - reads, 2u * c.depth + 1);  // one descent, perhaps one leaf on
      }
      CloseIndexCursor(&c);
      CloseIndexFile(ix);
    }
  }
}

TEST_F(IndexBuildTest, ForClauseAndUniqueTakeTheirRecords) {
  const KeyCase& name = KeyCases()[0];
  struct FilterCase {
    const char* forText;
    std::function<bool(const PersonValues&)> keep;
  };
  const FilterCase filters[] = {
      {"QTY > 0 .AND. .NOT. DELETED()", [](const PersonValues& v) { return v.qty > 0 && !v.deleted; }},
      {"FLAG .OR. \"al\" $ NAME", [](const PersonValues& v) { return v.flag || v.name.find("al") != std::string::npos; }},
  };
  for (const FormatCase& f : kFormats) {
    if (f.format == kIndexNtx || f.format == kIndexNdx) continue;  // no FOR clause in these headers
    for (const FilterCase& filter : filters) {
      SCOPED_TRACE(std::string(f.file) + " FOR " + filter.forText);
      IndexFile ix;
      Build(f, {"KEY", "NAME", filter.forText, 0, 0, 0}, ix);
      EXPECT_STREQ(ix.tags[0].forText, filter.forText);
      const auto walked = WalkTag(ix, 0);
      const auto expected = Expected(kSeed, kCount, name, filter.keep, false);
      ASSERT_EQ(walked.size(), expected.size());
      for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i].key, expected[i].key) << i;
      CloseIndexFile(ix);
    }
  }
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(std::string(f.file) + " unique");
    IndexFile ix;
    Build(f, {"KEY", "NAME", nullptr, 1, 0, 0}, ix);
    EXPECT_TRUE(ix.tags[0].unique);
    EXPECT_EQ(ix.tags[0].stale, kStaleUnique);
    const auto walked = WalkTag(ix, 0);
    const auto expected = Expected(kSeed, kCount, name, [](const PersonValues&) { return true; }, true);
    ASSERT_EQ(walked.size(), expected.size());
    for (size_t i = 0; i < walked.size(); ++i) ASSERT_TRUE(walked[i] == expected[i]) << i;
    CloseIndexFile(ix);
  }
}

TEST_F(IndexBuildTest, CompoundFilesHoldEveryTag) {
  const IndexTagSpec specs[] = {{"NAME", "NAME", nullptr, 0, 0, 0},
                                {"QTY", "QTY", nullptr, 0, 0, 0},
                                {"DAY", "DAY", "QTY < 0", 0, 1, 0}};
  for (const FormatCase& f : {kFormats[0], kFormats[3]}) {
    SCOPED_TRACE(f.file);
    ASSERT_EQ(BuildIndexFile(Path(f.file).c_str(), f.format, table, "PEOPLE", specs, 3, 1), kIndexOk);
    IndexFile ix;
    ASSERT_EQ(OpenIndexFile(ix, Path(f.file).c_str(), table, "PEOPLE", 0), kIndexOk);
    ASSERT_EQ(ix.tagCount, 3);
    std::vector<std::string> names;
    for (uint32_t t = 0; t < 3; ++t) names.push_back(ix.tags[t].name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DAY", "NAME", "QTY"}));
    for (uint32_t t = 0; t < 3; ++t) {
      const IndexTag& tag = ix.tags[t];
      const KeyCase& k = KeyCases()[tag.name[0] == 'N' ? 0 : tag.name[0] == 'Q' ? 1 : 2];
      const bool day = tag.name[0] == 'D';
      EXPECT_EQ(tag.descending, day ? 1 : 0);
      auto expected = Expected(kSeed, kCount, k, [&](const PersonValues& v) { return !day || v.qty < 0; }, false);
      // A descending .MDX tag holds its keys from the highest down.
      if (day && f.format == kIndexMdx) std::reverse(expected.begin(), expected.end());
      const auto walked = WalkTag(ix, static_cast<uint16_t>(t));
      ASSERT_EQ(walked.size(), expected.size()) << tag.name;
      for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i].key, expected[i].key) << tag.name << i;
    }
    CloseIndexFile(ix);
  }
  // A .CDX directory is one leaf: 48 names of 10 letters that share at
  // most their first byte (about 600 bytes) do not fit it, and nothing is
  // written.
  std::vector<std::string> names;
  std::vector<IndexTagSpec> many;
  for (int i = 0; i < 48; ++i) {
    std::string name = {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26)};
    for (int k = 0; k < 8; ++k) name += static_cast<char>('A' + (i * 7 + k * 11) % 26);
    names.push_back(name);
  }
  for (const std::string& name : names) many.push_back({name.c_str(), "NAME", nullptr, 0, 0, 0});
  EXPECT_EQ(BuildIndexFile(Path("many.cdx").c_str(), kIndexCdx, table, "PEOPLE", many.data(), 48, 1), kIndexNotCurrent);
  EXPECT_FALSE(std::filesystem::exists(Path("many.cdx")));
}

}  // namespace
