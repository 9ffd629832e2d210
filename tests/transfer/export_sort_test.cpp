// The sorted walk against a straightforward implementation of the pass
// algorithm (collect the first n remaining candidates in key order, hand
// them out, repeat), on small tables with many equal keys, for every key
// type and both orders, with sort memory that keeps the runs in memory,
// spills them, and needs a merge pass before the last merge. The key
// comparison of the reference is written per type from the values, not from
// the key bytes the walk builds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "export_unit.h"
#include "platform/platform.h"
#include "shell/messages.h"
#include "transfer/collation.h"

namespace {

uint64_t Le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

template <typename T>
int Three(T a, T b) { return a < b ? -1 : b < a ? 1 : 0; }

// The number N and F text reads as, scaled, clamped to 64 bits.
int64_t Scaled(const uint8_t* p, int length, int decimals) {
  std::string text(reinterpret_cast<const char*>(p), length);
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  __int128 v = 0;
  int fraction = -1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && fraction < 0) { fraction = 0; continue; }
    if (c < '0' || c > '9') break;
    if (fraction >= 0 && fraction++ >= decimals) break;
    if (v < (__int128{1} << 100)) v = v * 10 + (c - '0');
  }
  for (int d = std::max(fraction, 0); d < decimals; ++d) v *= 10;
  if (negative) v = -v;
  return v > INT64_MAX ? INT64_MAX : v < INT64_MIN ? INT64_MIN : static_cast<int64_t>(v);
}

int CompareDoubles(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) - std::isnan(b);
  return Three(a, b);  // -0 == +0 already
}

// The order of two records' values of one field.
int CompareValues(const FieldDesc& f, const uint8_t* a, const uint8_t* b) {
  a += f.offset;
  b += f.offset;
  switch (f.type) {
    case 'B': {
      double x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      return CompareDoubles(x, y);
    }
    case 'I': return Three(static_cast<int32_t>(Le(a, 4)), static_cast<int32_t>(Le(b, 4)));
    case 'Y': return Three(static_cast<int64_t>(Le(a, 8)), static_cast<int64_t>(Le(b, 8)));
    case 'N':
    case 'F':
      if (f.type == 'N' && f.length == 8) return Three(static_cast<int64_t>(Le(a, 8)), static_cast<int64_t>(Le(b, 8)));
      return Three(Scaled(a, f.length, f.decimals), Scaled(b, f.length, f.decimals));
    case 'C': {
      const int width = std::min(f.length - 2, 255);
      auto text = [&](const uint8_t* p) {
        const int used = std::min<int>((p[0] << 8) | p[1], f.length - 2);
        std::string s(reinterpret_cast<const char*>(p + 2), std::min(used, width));
        s.resize(width, ' ');
        return s;
      };
      const int c = Three(text(a), text(b));
      return c != 0 ? c : Three((a[0] << 8) | a[1], (b[0] << 8) | b[1]);
    }
    case 'T':
      if (f.length == 8) {
        const int c = Three(static_cast<uint32_t>(Le(a, 4)), static_cast<uint32_t>(Le(b, 4)));
        return c != 0 ? c : Three(static_cast<uint32_t>(Le(a + 4, 4)), static_cast<uint32_t>(Le(b + 4, 4)));
      }
      [[fallthrough]];
    default: {
      const int c = std::memcmp(a, b, std::min<int>(f.length, 255));
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
  }
}

struct Key {
  const FieldDesc* field;
  bool descending;
};

// True when record r belongs before entry e of a batch.
bool Before(const std::vector<Key>& keys, const std::vector<uint8_t>& r, const std::vector<uint8_t>& e) {
  for (const Key& k : keys) {
    const int c = CompareValues(*k.field, e.data(), r.data());
    if (c != 0) return k.descending ? c < 0 : c > 0;
  }
  return false;
}

// The pass algorithm, straight from its description.
std::vector<uint32_t> PassOrder(const std::vector<std::vector<uint8_t>>& records, const std::vector<Key>& keys,
                                std::vector<bool> candidate, bool skipDeleted, size_t bufferSize) {
  std::vector<uint32_t> out;
  for (;;) {
    std::vector<uint32_t> batch;
    for (uint32_t r = 1; r <= records.size(); ++r) {
      if (!candidate[r] || (skipDeleted && records[r - 1][0] == '*')) continue;
      size_t j = 0;
      while (j < batch.size() && !Before(keys, records[r - 1], records[batch[j] - 1])) ++j;
      if (j == batch.size()) {
        if (batch.size() < bufferSize) batch.push_back(r);
        continue;
      }
      if (batch.size() == bufferSize) batch.pop_back();
      batch.insert(batch.begin() + static_cast<long>(j), r);
    }
    if (batch.empty()) return out;
    for (uint32_t e : batch) {
      out.push_back(e);
      candidate[e] = false;
    }
  }
}

// Every key type, each with few distinct values so that many keys are equal.
TableSpec AllTypes(int records, uint32_t seed) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"C", 'C', 8},  {"N", 'N', 6, 1}, {"N8", 'N', 8},  {"F", 'F', 21, 0}, {"I", 'I', 4},
                 {"B", 'B', 8},  {"Y", 'Y', 8},    {"D", 'D', 8},   {"L", 'L', 1},      {"T8", 'T', 8},
                 {"T14", 'T', 14}, {"LONG", 'C', 300}};
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* const texts[] = {"", "a", "ab", "ab ", "b", "ba", "\xE9t\xE9"};
  const char* const numbers[] = {"  1.5", " -1.5", "  1.0", "    1", "-0.04", "   .7", "      ", "  x  "};
  const char* const floats[] = {"99999999999999999999", "-99999999999999999999", "9223372036854775807",
                                "1", "-1", "0", "00000000000000000001"};
  const double doubles[] = {NAN, -NAN, INFINITY, -INFINITY, 0.0, -0.0, 1.5, -1.5};
  for (int i = 0; i < records; ++i) {
    RecordBytes r;
    if (pick(9) == 0) r.Deleted();
    r.CText(texts[pick(7)], 8).Text(numbers[pick(8)], 6).I64(pick(5) - 2);
    r.Text(floats[pick(7)], 21).I32(pick(2) ? -pick(3) : pick(3)).F64(doubles[pick(8)]);
    r.I64(pick(3) == 0 ? INT64_MIN : pick(3) - 1);
    r.Text(pick(2) ? "20240101" : "19991231", 8).Text(pick(2) ? "T" : "F", 1);
    r.Le(pick(2) ? 2451545u : 0x80000000u, 4).Le(pick(2) ? 1000u : 0xFFFFFFFFu, 4);
    r.Text(pick(2) ? "20240101120000" : "20240101115959", 14);
    std::string longText(250, 'x');
    longText += pick(2) ? "a" : "b";  // the 251st character is within the first 255
    longText += std::string(40, pick(2) ? 'y' : 'z');  // beyond them: no effect
    r.CText(longText, 300);
    spec.records.push_back(r);
  }
  return spec;
}

class SortedWalkTest : public ExportUnit {
 protected:
  std::vector<std::vector<uint8_t>> Records() {
    std::vector<std::vector<uint8_t>> all;
    for (uint32_t r = 1; r <= RecordCount(*b); ++r) {
      EXPECT_EQ(ReadRecord(b->table, r), kRecordOk);
      all.emplace_back(b->table.recordBuffer, b->table.recordBuffer + b->table.header.recordLength);
    }
    return all;
  }
};

TEST_F(SortedWalkTest, EveryKeyTypeAndOrderMatchesThePassAlgorithm) {
  Open(AllTypes(70, 7));
  const auto records = Records();
  const std::vector<bool> all(records.size() + 1, true);
  for (int field = 0; field < b->table.fieldCount; ++field) {
    for (int descending = 0; descending < 2; ++descending) {
      for (uint32_t memory : {1u, 0u}) {  // runs of two entries; the default, one run
        b->sortField1 = static_cast<int16_t>(field);
        b->sortOrder1 = static_cast<uint16_t>(descending);
        b->sortMemory = memory;
        const std::vector<Key> keys = {{FieldAt(b->table, field), descending != 0}};
        EXPECT_EQ(Walk(), PassOrder(records, keys, all, true, 70))
            << "field " << FieldAt(b->table, field)->name << (descending ? " descending" : " ascending")
            << ", memory " << memory;
        EXPECT_TRUE(StrayFiles().empty());
      }
    }
  }
}

TEST_F(SortedWalkTest, ThreeKeysOfMarkedRecordsMatchThePassAlgorithm) {
  Open(AllTypes(90, 11));
  const auto records = Records();
  std::vector<bool> marked(records.size() + 1, false);
  for (uint32_t r = 1; r <= records.size(); r += 1 + r % 3) {
    Mark(r);
    marked[r] = true;
  }
  const struct { int16_t f1, f2, f3; uint16_t o1, o2, o3; bool skip; } cases[] = {
      {8, 0, 5, 0, 1, 0, true}, {7, 9, 1, 1, 0, 1, false}, {4, 10, 2, 1, 1, 1, true}};
  for (const auto& c : cases) {
    b->sortField1 = c.f1, b->sortField2 = c.f2, b->sortField3 = c.f3;
    b->sortOrder1 = c.o1, b->sortOrder2 = c.o2, b->sortOrder3 = c.o3;
    b->flags = c.skip ? (b->flags | ExportSkipDeleted) : (b->flags & ~ExportSkipDeleted);
    b->sortMemory = 1;
    const std::vector<Key> keys = {{FieldAt(b->table, c.f1), c.o1 != 0},
                                   {FieldAt(b->table, c.f2), c.o2 != 0},
                                   {FieldAt(b->table, c.f3), c.o3 != 0}};
    EXPECT_EQ(Walk(), PassOrder(records, keys, marked, c.skip, records.size())) << "keys " << c.f1 << c.f2 << c.f3;
  }
}

// 600 candidates in runs of 2: 300 runs, more than one merge takes, so a
// merge pass runs through the second spill file first; and in runs of 64 or
// more entries that carry their records, spilled and merged at once.
TEST_F(SortedWalkTest, ManyRunsMergeInTwoStepsAndLeaveNoSpillFile) {
  Open(AllTypes(600, 3));
  const auto records = Records();
  b->sortField1 = 1;
  b->sortField2 = 0;
  b->sortOrder1 = 1;
  b->flags &= ~ExportSkipDeleted;
  const std::vector<Key> keys = {{FieldAt(b->table, 1), true}, {FieldAt(b->table, 0), false}};
  const uint32_t carrying = 64 * (b->table.header.recordLength + 300u);
  for (uint32_t memory : {1u, carrying}) {
    b->sortMemory = memory;
    ChoicesWalk walk(*b);
    ASSERT_TRUE(walk.prepared);
    std::vector<uint32_t> order;
    while (walk.Next() == 1) {
      order.push_back(walk.run.position);
      if (order.size() == 1) {
        EXPECT_EQ(walk.run.walk.carry, memory != 1) << memory;
        EXPECT_GT(walk.run.walk.runs.spilled, 0u) << memory;
      }
    }
    EXPECT_EQ(order, PassOrder(records, keys, std::vector<bool>(601, true), false, 600)) << memory;
  }
  EXPECT_TRUE(StrayFiles().empty());
}

// Records so long that the sort memory holds fewer than 64 of them: the
// entries hold keys and record numbers only, and the records are read again
// by number.
TEST_F(SortedWalkTest, LongRecordsAreReadAgainInKeyOrder) {
  TableSpec spec;
  spec.fields = {{"K", 'N', 3}, {"PAD", 'C', 60000}};
  for (int i = 0; i < 300; ++i)
    spec.records.push_back(RecordBytes().Text(std::to_string(i * 7 % 11), 3).CText(std::to_string(i), 60000));
  Open(spec);
  const auto records = Records();
  b->sortField1 = 0;
  b->sortOrder1 = 1;
  b->sortMemory = 60000 * 10;
  const std::vector<Key> keys = {{FieldAt(b->table, 0), true}};
  EXPECT_EQ(Walk(), PassOrder(records, keys, std::vector<bool>(301, true), true, 300));
  // A record that cannot be read while they are handed out ends the walk
  // as a failure.
  ChoicesWalk walk(*b);
  ASSERT_TRUE(walk.prepared);
  ASSERT_EQ(walk.Next(), 1);
  PlatArmFault(kFaultRead, 1, kFaultFailAfter);
  EXPECT_EQ(walk.Next(), 0);
  PlatDisarmFaults();
  EXPECT_EQ(walk.run.outcome.code, kJobFailed);
  EXPECT_EQ(walk.run.outcome.error, kErrRecord);
  EXPECT_EQ(walk.Next(), 0) << "the sort state is released";
}

// The alphabet's ranks: letter case ignored, accented letters after their
// base letter, digits and blanks before letters, in two code pages.
TEST(Collation, AlphabetOrderOfTwoCodePages) {
  enum Relation { kBefore, kSame };
  const struct { const char* page; uint8_t a, b; Relation r; } cases[] = {
      {"CP1252", 'a', 'Z', kBefore},  {"CP1252", 'A', 'a', kSame},    {"CP1252", 'e', 0xE9, kBefore},
      {"CP1252", 0xC9, 0xE9, kSame},  {"CP1252", 0xE9, 'f', kBefore}, {"CP1252", '9', 'a', kBefore},
      {"CP1252", ' ', '0', kBefore},  {"CP1252", 0xDF, 't', kBefore}, {"CP1252", 's', 0xDF, kBefore},
      {"CP866", 0x85, 0xF0, kBefore},  // Е before Ё
      {"CP866", 0xF0, 0x86, kBefore},  // Ё before Ж
      {"CP866", 0xF0, 0xEF, kBefore},  // Ё before я
      {"CP866", 0xF0, 0xF1, kSame},    // Ё and ё
      {"CP866", 0x80, 0xA0, kSame},    // А and а
      {"CP866", 'z', 0x80, kBefore},   // Latin before Cyrillic
  };
  for (const auto& c : cases) {
    uint32_t chars[256];
    ASSERT_TRUE(PlatCharsetToUnicode(c.page, chars));
    uint8_t ranks[256];
    BuildCollation(chars, ranks);
    if (c.r == kSame) EXPECT_EQ(ranks[c.a], ranks[c.b]) << c.page << " " << int{c.a} << " " << int{c.b};
    else EXPECT_LT(ranks[c.a], ranks[c.b]) << c.page << " " << int{c.a} << " " << int{c.b};
  }
}

TEST_F(SortedWalkTest, EqualKeysComeOutInRecordOrderInBothDirections) {
  TableSpec spec;
  spec.fields = {{"K", 'N', 3}};
  for (const char* k : {"  2", "  1", "  2", "  1", "  2"}) spec.records.push_back(RecordBytes().Text(k, 3));
  Open(spec);
  b->sortField1 = 0;
  b->sortMemory = 1;
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{2, 4, 1, 3, 5}));
  b->sortOrder1 = 1;
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{1, 3, 5, 2, 4}));
}

}  // namespace
