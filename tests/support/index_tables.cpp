// The seeded people table and tag walks of the index suites.
#include "index_tables.h"

#include <cstdio>

#include "engine/index_keys.h"

namespace {

uint32_t Mix(uint32_t seed, uint32_t n, uint32_t salt) {
  uint32_t x = seed * 0x9E3779B1u ^ n * 0x85EBCA6Bu ^ salt * 0xC2B2AE35u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return x;
}

const char* const kSyllables[] = {"al", "be", "co", "da", "ev", "fi", "go", "ha", "iv", "jo", "ka", "lu"};

}  // namespace

PersonValues PersonAt(uint32_t seed, uint32_t n) {
  PersonValues v;
  const uint32_t parts = 1 + Mix(seed, n, 1) % 4;
  for (uint32_t i = 0; i < parts; ++i) v.name += kSyllables[Mix(seed, n, 10 + i) % 12];
  if (Mix(seed, n, 2) % 3 == 0) v.name[0] = static_cast<char>(v.name[0] - 32);
  v.name.resize(10, ' ');
  v.qty = (static_cast<int32_t>(Mix(seed, n, 3) % 200001) - 100000) / 100.0;
  v.year = 1990 + static_cast<int32_t>(Mix(seed, n, 4) % 40);
  v.month = 1 + static_cast<int32_t>(Mix(seed, n, 5) % 12);
  v.day = 1 + static_cast<int32_t>(Mix(seed, n, 6) % 28);
  v.flag = Mix(seed, n, 7) % 2 == 0;
  v.deleted = Mix(seed, n, 8) % 10 == 0;
  return v;
}

Bytes PersonRecord(const PersonValues& v) {
  char qty[16], day[16];
  std::snprintf(qty, sizeof qty, "%7.2f", v.qty);
  std::snprintf(day, sizeof day, "%04d%02d%02d", static_cast<int>(v.year), static_cast<int>(v.month),
                static_cast<int>(v.day));
  RecordBytes r;
  if (v.deleted) r.Deleted();
  return r.Text(v.name, 10).Text(qty, 7).Text(day, 8).Text(v.flag ? "T" : "F", 1);
}

TableSpec PeopleTable(uint32_t seed, uint32_t count, uint8_t version) {
  TableSpec spec;
  spec.version = version;
  spec.standard = true;
  spec.fields = {{"NAME", 'C', 10}, {"QTY", 'N', 7, 2}, {"DAY", 'D', 8}, {"FLAG", 'L', 1}};
  for (uint32_t n = 1; n <= count; ++n) spec.records.push_back(PersonRecord(PersonAt(seed, n)));
  return spec;
}

std::vector<KeyEntry> WalkTag(IndexFile& ix, uint16_t tag, bool backwards, int* code) {
  std::vector<KeyEntry> out;
  IndexCursor c;
  if (!OpenIndexCursor(&c, &ix, tag)) {
    if (code != nullptr) *code = kIndexNoMemory;
    return out;
  }
  int step = backwards ? IndexLast(&c) : IndexFirst(&c);
  char text[2 * kIndexKeyMax + 1];
  while (step == kIndexOk && out.size() < 10000000) {
    IndexKeyText(ix, ix.tags[tag], c.key, text);
    out.push_back({text, c.recno});
    step = backwards ? IndexPrev(&c) : IndexNext(&c);
  }
  CloseIndexCursor(&c);
  if (code != nullptr) *code = step == kIndexEnd ? kIndexOk : step;
  return out;
}
