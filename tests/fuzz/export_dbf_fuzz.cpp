// Exports a hostile table with its memo file (written_tables.h) to DBF in
// both layouts: as the table's own (o.dbf) and in the standard layout
// (p.dbf), every column but the null flags. The head gives the version byte
// (byte 0, chosen when control bit 0 is set), the sort key's field (byte 1,
// with control bit 1; bit 2 descending), the marked records (bytes 2-3, with
// bit 3) and the column titles (bytes 4-15, three characters a title, with
// bit 4); bit 5 skips deleted records, bit 6 converts the text through an
// upper-casing table. A completed export reads back with the engine: the
// records it counts, each flag ' ' or '*' (never '*' when deleted ones are
// skipped), a header counting exactly the file's records, and memos that
// read back from the new memo file, each one its source record's (when every
// record is exported in file order). An export that does not complete leaves
// no target; none leaves a temporary file.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/date_text.h"
#include "engine/dbf_table.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "transfer/export_job.h"
#include "written_tables.h"

namespace {

constexpr size_t kHead = 16;

const unsigned char* UpperTable() {
  static unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i >= 'a' && i <= 'z' ? i - 32 : i);
  return table;
}

// The memo text of the current field of the buffered record, or "none"
// when it has none or it does not read.
MemoryVolume::Bytes MemoText(MemoryVolume& volume, DbfTable& t) {
  if (ExportMemo(t, "m.out", nullptr) != kMemoDone) return {'n', 'o', 'n', 'e'};
  MemoryVolume::Bytes text = volume.Contents("m.out");
  PlatFileDelete("m.out");
  return text;
}

// Every record of an export of all records in file order holds the memos of
// its source record (D6): column i is the new table's field i.
void SameMemos(MemoryVolume& volume, DbfTable& t, const ExportJob& job, const char* target, uint8_t layout) {
  DbfTable out{};
  Require(!OpenFailed(OpenTableAs(out, target, 1, layout)));
  OpenMemo(out, target, nullptr);
  Require(out.header.recordCount == t.header.recordCount);
  for (uint32_t n = 1; n <= out.header.recordCount; ++n) {
    Require(ReadRecord(t, n) == kRecordOk && ReadRecord(out, n) == kRecordOk);
    for (uint32_t i = 0; i < job.columnCount; ++i) {
      t.currentField = FieldAt(t, static_cast<uint32_t>(job.columns[i].field));
      out.currentField = FieldAt(out, i);
      if (!IsMemoForm(t.currentField->form)) continue;
      Require(MemoText(volume, t) == MemoText(volume, out));
    }
  }
  CloseTable(out);
}

// One export of the job's columns to target; checks what it left.
void ExportTo(MemoryVolume& volume, DbfTable& t, ExportJob job, const char* target, bool standard) {
  std::snprintf(job.target, sizeof job.target, "%s", target);
  job.standardLayout = standard;
  ExportNote note;
  const JobOutcome outcome = RunExport(t, job, nullptr, &note);
  if (outcome.code == kJobDone) {
    ReadBackRules rules;
    rules.memosFrom = 1;
    rules.noDeleted = job.skipDeleted;
    // The table's own layout, or the standard one asked for.
    rules.layout = standard ? uint8_t{kLayoutForceStandard} : ChoiceOf(t);
    Require(ReadBack(volume, target, rules).records == outcome.count);
    if (job.keys[0].field < 0 && job.selection.words == nullptr && !job.skipDeleted)
      SameMemos(volume, t, job, target, rules.layout);
  } else {
    Require(outcome.code == kJobRefused || outcome.code == kJobFailed);
    Require(!volume.Has(target));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostileCase c;
  if (!OpenCase(c, data, size, kHead, "h", 1)) return 0;
  DbfTable& t = c.table;
  MemoryVolume& volume = c.volume;
  uint8_t dateMask[kCompiledMaskSize], dateTimeMask[kCompiledMaskSize];
  CompileMask("dd/mm/yyyy", dateMask);
  CompileMask("dd/mm/yyyy hh:mi:se", dateTimeMask);
  t.dateMask = dateMask;
  t.dateTimeMask = dateTimeMask;

  const uint8_t control = c.input.control;
  const uint8_t* head = c.input.head;
  std::vector<ExportColumn> columns;
  int16_t index = 0;
  for (const FieldDesc* f = t.firstField; f; f = f->next, ++index) {
    if (IsNullFlagsField(*f)) continue;
    ExportColumn c;
    c.field = index;
    c.width = 10;
    if (control & 0x10) {
      // Titles typed in the grid: any bytes but NUL, repeated every four columns.
      const uint8_t* title = head + 4 + (columns.size() % 4) * 3;
      for (int i = 0; i < 3 && title[i] != 0; ++i) c.title[i] = static_cast<char>(title[i]);
    } else {
      std::memcpy(c.title, f->name, sizeof f->name);
    }
    columns.push_back(c);
  }
  uint16_t marks[2] = {static_cast<uint16_t>(head[2] << 8 | head[3]), 0};

  ExportJob job;
  job.format = kExportDbf;
  job.columns = columns.data();
  job.columnCount = static_cast<uint32_t>(columns.size());
  if (control & 0x08) job.selection = {marks, 32, static_cast<uint32_t>(__builtin_popcount(marks[0]))};
  if ((control & 0x02) && index > 0) job.keys[0] = {static_cast<int16_t>(head[1] % index), (control & 0x04) != 0};
  job.skipDeleted = control & 0x20;
  if (control & 0x40) job.conversion = {kConvertByTable, UpperTable()};
  job.dateMask = dateMask;
  job.dateTimeMask = dateTimeMask;
  job.dbfVersion = (control & 0x01) ? head[0] : -1;
  ExportTo(volume, t, job, "o.dbf", false);
  ExportTo(volume, t, job, "p.dbf", true);
  CloseTable(t);
  for (const std::string& name : OtherFiles(volume, {"h.dbf", "h.DBT", "h.FPT"}))
    Require((name[0] == 'o' || name[0] == 'p') && name[1] == '.' && name.find('~') == std::string::npos);
  return 0;
}
