// Runs the unconfirmed replace over every column of a hostile table with its
// memo file (written_tables.h), opened for writing. The head gives the key
// (bytes 1-12) and the replacement (bytes 13-24), byte 0 their lengths
// (low and high four bits, at most 12 each); the control byte the options:
// bit 0 case-sensitive, bit 1 the whole field, bit 2 the wildcards '?' and
// '%' (else '\x01' and '\x02', which a key rarely holds). The run ends (a
// hang is a libFuzzer timeout) with the table still reading back, its file
// as long as before, the header's counts and lengths and the descriptors
// as they were, every flag byte as it was, and the memo file untouched;
// a field the replacement may not write (a memo, an object, a binary form,
// the null flags) keeps its bytes in every record.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "commands/replace_job.h"
#include "commands/search_job.h"
#include "engine/dbf_table.h"
#include "engine/memo_file.h"
#include "engine/field_values.h"
#include "written_tables.h"

namespace {

constexpr size_t kHead = 25;
constexpr int kPartMax = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostileCase c;
  if (!OpenCase(c, data, size, kHead, "t")) return 0;
  DbfTable& t = c.table;
  const HostileInput& input = c.input;
  const MemoryVolume::Bytes& table = c.tableBytes;
  const uint32_t headerLength = t.header.headerLength;

  // Per record and field: the bytes of a field that takes no replacement.
  std::vector<uint8_t> fixed;  // 1 where the byte must stay
  const uint32_t length = t.header.recordLength;
  const uint32_t count = t.header.recordCount;
  fixed.assign(static_cast<size_t>(count) * length, 0);
  for (uint32_t n = 1; n <= count; ++n) {
    Require(ReadRecord(t, n) == kRecordOk);
    uint8_t* keep = fixed.data() + static_cast<size_t>(n - 1) * length;
    keep[0] = 1;
    for (t.currentField = t.firstField; t.currentField; t.currentField = t.currentField->next) {
      const FieldDesc& f = *t.currentField;
      if (IsNullFlagsField(f) || FieldTakesReplacement(t)) continue;
      std::memset(keep + f.offset, 1, f.length);
    }
  }

  SearchJob job;
  const bool caseSensitive = input.control & 1;
  for (int c = 0; c < 256; ++c)
    job.fold[c] = static_cast<uint8_t>(!caseSensitive && c >= 'a' && c <= 'z' ? c - 0x20 : c);
  job.keyLength = input.head[0] & 15;
  if (job.keyLength > kPartMax) job.keyLength = kPartMax;
  // The dialog's texts hold no NUL byte.
  for (int i = 0; i < job.keyLength; ++i) job.key[i] = static_cast<char>(job.fold[input.head[1 + i] ? input.head[1 + i] : ' ']);
  int replacementLength = input.head[0] >> 4;
  if (replacementLength > kPartMax) replacementLength = kPartMax;
  std::memcpy(job.replacement, input.head + 1 + kPartMax, static_cast<size_t>(replacementLength));
  job.replacement[strnlen(job.replacement, static_cast<size_t>(replacementLength))] = 0;
  job.wholeField = input.control & 2;
  // An empty key looks for nothing but the whole field.
  if (job.keyLength == 0 && !job.wholeField) return 0;
  if (!(input.control & 4)) {
    job.anyChar = '\x01';
    job.anyRun = '\x02';
  }
  uint32_t i = 0;
  for (const FieldDesc* f = t.firstField; f && job.fieldCount < kJobFieldsMax; f = f->next)
    job.fields[job.fieldCount++] = static_cast<int16_t>(i++);
  job.current = job.fieldCount > 0 ? 0 : -1;
  job.allColumns = true;
  job.replacing = true;
  job.mode = kSearchAll;
  const MarkSet marks;
  const JobOutcome outcome = ReplaceMatches(t, marks, job, false, nullptr);
  Require(outcome.code == kJobDone);
  CloseTable(t);

  Require(ReadBack(c.volume, "t.dbf", InPlaceRules(c.layout)).records == count);
  const MemoryVolume::Bytes now = c.volume.Contents("t.dbf");
  Require(now.size() == table.size());
  // The counts and lengths, and everything from the descriptors on to the
  // first record, are as they were (the update date may be today's).
  Require(std::memcmp(now.data() + 4, table.data() + 4, 8) == 0);
  Require(std::memcmp(now.data() + 12, table.data() + 12, headerLength - 12) == 0);
  for (size_t b = 0; b < fixed.size(); ++b)
    if (fixed[b]) Require(now[headerLength + b] == table[headerLength + b]);
  if (!c.memoPath.empty()) Require(c.volume.Contents(c.memoPath) == c.memoBytes);
  return 0;
}
