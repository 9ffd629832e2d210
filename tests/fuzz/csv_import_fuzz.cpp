// Imports the fuzzed bytes as a CSV file into a fixed table of four fields
// (C, N, D, L) that holds two records, every refusal accepted, and reads the
// same bytes once more with the CSV reader alone. Traps when the import
// breaks its promises: the table's file holds exactly the records its
// header counts (and, once a record was written, the end byte after them),
// the old records byte for byte and every appended one readable; an import
// that failed or was refused appends nothing beyond what its outcome
// counts; the reader's values lie inside its record and end where the next
// begins. The files are on the in-memory volume, made anew for every input.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/dbf_table.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "memory_volume.h"
#include "transfer/csv_reader.h"
#include "transfer/import_job.h"

namespace {

constexpr uint32_t kOld = 2;

// A dBase III table: NAME C 10, QTY N 6.2, WHEN D 8, OK L 1.
std::string TableImage() {
  const struct { const char* name; char type; uint8_t length, decimals; } fields[] = {
      {"NAME", 'C', 10, 0}, {"QTY", 'N', 6, 2}, {"WHEN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
  const int recordLength = 1 + 10 + 6 + 8 + 1;
  const int headerLength = 32 + 32 * 4 + 1;
  std::string t(32, '\0');
  t[0] = 0x03;
  t[1] = 124, t[2] = 1, t[3] = 31;
  t[4] = static_cast<char>(kOld);
  t[8] = static_cast<char>(headerLength);
  t[10] = static_cast<char>(recordLength);
  for (const auto& f : fields) {
    std::string d(32, '\0');
    std::memcpy(&d[0], f.name, std::strlen(f.name));
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    t += d;
  }
  t += '\x0D';
  t += " first       1.0020240131T";
  t += " second      2.5019991231F";
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string image = TableImage();
  static uint32_t page[256];
  static const bool paged = PlatCharsetToUnicode("CP1251", page);
  MemoryVolume volume;
  volume.Put("t.dbf", MemoryVolume::Bytes(image.begin(), image.end()));
  volume.Put("in.csv", MemoryVolume::Bytes(data, data + size));
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);

  DbfTable table;
  if (OpenFailed(OpenTable(table, "t.dbf", 0))) __builtin_trap();
  ImportJob job{"in.csv", nullptr, "t.dbf"};
  job.kind = kImportCsv;
  job.pageChars = paged ? page : nullptr;
  ImportNote note;
  const JobOutcome outcome = RunImport(table, job, nullptr, &note);
  const uint32_t count = table.header.recordCount;
  if (count != kOld + outcome.count) __builtin_trap();
  if ((outcome.code == kJobRefused || outcome.code == kJobCancelled) && outcome.count != 0) __builtin_trap();
  for (uint32_t r = 1; r <= count; ++r)
    if (ReadRecord(table, r) != kRecordOk) __builtin_trap();
  CloseTable(table);
  const MemoryVolume::Bytes after = volume.Contents("t.dbf");
  const uint32_t header = after[8] | (after[9] << 8), record = after[10] | (after[11] << 8);
  const uint32_t stored = after[4] | (after[5] << 8) | (after[6] << 16) | (uint32_t{after[7]} << 24);
  const uint64_t records = header + uint64_t{count} * record;
  // The end byte stands after the records once a record was written.
  const bool ended = after.size() == records + 1 && after.back() == 0x1A;
  if (stored != count || (after.size() != records && !ended)) __builtin_trap();
  if (std::memcmp(after.data() + header, image.data() + header, kOld * record) != 0) __builtin_trap();

  CsvReader reader;
  if (CsvOpen(reader, "in.csv", ',')) {
    while (CsvNext(reader) == kCsvRecord) {
      uint32_t end = 0;
      for (uint32_t i = 0; i < reader.count; ++i) {
        const std::string_view value = CsvValue(reader, i);
        if (value.data() != reader.text + end || reader.ends[i] > reader.textUsed) __builtin_trap();
        end = reader.ends[i];
      }
      if (end != reader.textUsed) __builtin_trap();
    }
    CsvClose(reader);
  }
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return 0;
}
