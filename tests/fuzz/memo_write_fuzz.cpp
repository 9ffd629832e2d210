// Stores memo texts into a hostile table and memo file (written_tables.h),
// opened for writing, as the memo editor's write-back does. The head gives
// three stores (bytes 0-11: record and field of each, the text's length and
// how many times it repeats) and the text's bytes (12-43). Before and after
// each store the memo texts of the first records are read: a store that
// succeeds makes its field's memo exactly the text and leaves every other
// memo that read as it was; a store that fails leaves the memo file and the table
// byte for byte as they were. Afterwards the table still reads back.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "written_tables.h"

namespace {

constexpr size_t kHead = 44;
constexpr int kStores = 3;
constexpr uint32_t kRecordsRead = 16;
constexpr const char* kOut = "m.out";

using Memos = std::map<std::pair<uint32_t, uint32_t>, MemoryVolume::Bytes>;

// The memo texts of the memo fields of the first records that read; a memo
// that does not read is left out.
Memos ReadMemos(MemoryVolume& volume, DbfTable& t) {
  Memos memos;
  const uint32_t last = t.header.recordCount < kRecordsRead ? t.header.recordCount : kRecordsRead;
  for (uint32_t n = 1; n <= last; ++n) {
    Require(ReadRecord(t, n) == kRecordOk);
    uint32_t i = 0;
    for (t.currentField = t.firstField; t.currentField; t.currentField = t.currentField->next, ++i) {
      if (!IsMemoForm(t.currentField->form) || ExportMemo(t, kOut, nullptr) != kMemoDone) continue;
      memos[{n, i}] = volume.Contents(kOut);
      PlatFileDelete(kOut);
    }
  }
  return memos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostileCase c;
  if (!OpenCase(c, data, size, kHead, "t")) return 0;
  DbfTable& t = c.table;
  MemoryVolume& volume = c.volume;
  const std::string& memoPath = c.memoPath;
  if (t.memoFile == kNoFile || t.header.recordCount == 0) return 0;
  std::vector<uint32_t> memoFields;
  uint32_t index = 0;
  for (const FieldDesc* f = t.firstField; f; f = f->next, ++index)
    if (IsMemoForm(f->form)) memoFields.push_back(index);
  if (memoFields.empty()) return 0;

  for (int s = 0; s < kStores; ++s) {
    const uint8_t* store = c.input.head + 4 * s;
    const uint32_t record = 1 + store[0] % (t.header.recordCount < kRecordsRead ? t.header.recordCount : kRecordsRead);
    const uint32_t field = memoFields[store[1] % memoFields.size()];
    MemoryVolume::Bytes text;
    const uint8_t* bytes = c.input.head + 12;
    const uint32_t length = store[2] % 33;
    for (uint32_t k = 0; k <= store[3]; ++k) text.insert(text.end(), bytes, bytes + length);

    const Memos before = ReadMemos(volume, t);
    const MemoryVolume::Bytes table = volume.Contents("t.dbf");
    const MemoryVolume::Bytes memo = volume.Contents(memoPath);
    Require(ReadRecord(t, record) == kRecordOk);
    t.currentField = FieldAt(t, field);
    const int code = StoreMemo(t, text.data(), static_cast<uint32_t>(text.size()));
    const Memos after = ReadMemos(volume, t);
    if (code == kMemoDone) {
      const auto stored = after.find({record, field});
      Require(stored != after.end() && stored->second == text);
      // Every other memo that read reads the same (a reference past the
      // end of the file may read now: the new blocks lie there).
      for (const auto& [place, memoText] : before) {
        if (place == std::make_pair(record, field)) continue;
        const auto now = after.find(place);
        Require(now != after.end() && now->second == memoText);
      }
    } else {
      Require(volume.Contents(memoPath) == memo);
      // The update date aside, the table is as it was.
      const MemoryVolume::Bytes now = volume.Contents("t.dbf");
      Require(now.size() == table.size() && std::memcmp(now.data() + 4, table.data() + 4, table.size() - 4) == 0);
      Require(after == before);
    }
  }
  CloseTable(t);
  ReadBack(volume, "t.dbf", InPlaceRules(c.layout));
  return 0;
}
