// `tabulor info` and `tabulor check`. Info prints the facts of the table
// information dialog (F2) as lines or as one JSON object; check reads the
// whole table and says each finding: a record count the file's size does
// not bear out, a field list not ended by 0Dh, the memo check's faults
// (memo_check.h), and the first value the export's full read cannot write
// (the CSV writer run into a sink that keeps nothing).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/memo_check.h"
#include "engine/field_values.h"
#include "run/batch_run.h"
#include "screen/columns.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/export.h"
#include "transfer/table_charset.h"
#include "transfer/table_info.h"

namespace {

// The field's name, terminated.
void NameOf(const FieldDesc& f, char (&out)[sizeof f.name + 1]) {
  // A stored name may fill its whole array with no zero byte in it, so out is one byte longer and
  // gets its own terminator after the copy.
  std::memcpy(out, f.name, sizeof f.name);
  out[sizeof f.name] = 0;
}

// text as a JSON string.
std::string Json(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
    else if (c < 0x20) {
      // The escape takes six characters and the terminator, so eight bytes hold it.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

// Both output forms print from this. memo points at the table's own path text, so a Facts must not
// be used after the table is closed; null means no memo file is open.
struct Facts {
  char update[16];
  char codePage[48];
  const char* memo;
};

Facts FactsOf(const Browser& b) {
  Facts f{};
  const DbfHeader& h = b.table.header;
  // The stored month and day are printed unchecked: 3 and 7 in 2024 give 2024-03-07, and a zero
  // month prints as 00.
  std::snprintf(f.update, sizeof f.update, "%04u-%02u-%02u", static_cast<unsigned>(UpdateYear(h, b.table.layout)),
                h.updateMonth, h.updateDay);
  TableCharset charset;
  TableCharsetOf(b, charset);
  // charset ends with this function, so its name is copied, cut to 31 characters, rather than
  // pointed to.
  std::snprintf(f.codePage, sizeof f.codePage, "%.31s", charset.name);
  f.memo = b.table.memoFile != kNoFile && b.table.memoPath ? b.table.memoPath : nullptr;
  return f;
}

// Collects all lines in one string and writes it with a single call. b is not const because the
// field loop moves the table's current field.
void InfoLines(Browser& b, const Facts& f) {
  const DbfHeader& h = b.table.header;
  std::string out;
  char line[kPathMax + 64];
  auto add = [&](int label, const char* value) {
    std::snprintf(line, sizeof line, "%-18s %s\n", Msg(label), value);
    out += line;
  };
  char value[64];
  add(MInfoFile, b.fileName);
  std::snprintf(value, sizeof value, "%s (%02Xh)", TableKindName(h.version), h.version);
  add(MInfoVersion, value);
  add(MInfoUpdate, f.update);
  add(MInfoFlags, Msg(h.tableFlags ? MYes : MNo));
  // The header's numbers have different widths; held as unsigned here, they all print through one
  // "%u".
  const struct { int label; unsigned value; } numbers[] = {{MInfoHeaderLength, h.headerLength},
      {MInfoRecordLength, h.recordLength}, {MInfoFieldCount, b.table.fieldCount}, {MInfoRecords, h.recordCount}};
  for (const auto& n : numbers) {
    std::snprintf(value, sizeof value, "%u", n.value);
    add(n.label, value);
  }
  add(MInfoStandard, Msg(b.table.layout == kLayoutStandard ? MYes : MNo));
  add(MInfoCodePage, f.codePage);
  add(MInfoMemoFile, f.memo ? f.memo : Msg(MInfoNoMemoFile));
  out += Msg(MInfoFieldList);
  out += "\n";
  // FieldTypeText is given the table, not a field, so each field is made the current one before
  // the call. The former current field is put back after the loop, as the rest of the program may
  // depend on it.
  FieldDesc* const saved = b.table.currentField;
  for (FieldDesc* field = b.table.firstField; field; field = field->next) {
    char name[sizeof field->name + 1], type[kTypeTextSize];
    NameOf(*field, name);
    b.table.currentField = field;
    FieldTypeText(b.table, type);
    std::snprintf(line, sizeof line, "  %-10s %s\n", name, type);
    out += line;
  }
  b.table.currentField = saved;
  BatchWrite(out.c_str());
}

void InfoJson(const Browser& b, const Facts& f) {
  const DbfHeader& h = b.table.header;
  char line[kPathMax + 512];
  // The strings Json returns live until the end of this whole statement, so their c_str pointers
  // hold while snprintf reads them; moved into earlier pointer variables, they would dangle. A
  // table without a memo file gets a bare null, not a quoted word.
  std::snprintf(line, sizeof line,
                "{\"file\": %s, \"kind\": %s, \"version\": %u, \"last_update\": \"%s\", \"table_flags\": %u, "
                "\"header_length\": %u, \"record_length\": %u, \"field_count\": %u, \"records\": %u, "
                "\"layout\": \"%s\", \"code_page\": %s, \"memo_file\": %s, \"fields\": [",
                Json(b.fileName).c_str(), Json(TableKindName(h.version)).c_str(), h.version, f.update, h.tableFlags,
                h.headerLength, h.recordLength, b.table.fieldCount, h.recordCount,
                b.table.layout == kLayoutStandard ? "standard" : "own", Json(f.codePage).c_str(),
                f.memo ? Json(f.memo).c_str() : "null");
  std::string out = line;
  for (const FieldDesc* field = b.table.firstField; field; field = field->next) {
    char name[sizeof field->name + 1];
    NameOf(*field, name);
    // Json wants terminated text, so the type letter is put in a string of its own.
    const char type[2] = {static_cast<char>(field->type), 0};
    // The separator goes before each field but the first, so the list has no trailing comma and a
    // table without fields gives an empty array.
    std::snprintf(line, sizeof line, "%s{\"name\": %s, \"type\": %s, \"length\": %u, \"decimals\": %u}",
                  field == b.table.firstField ? "" : ", ", Json(name).c_str(), Json(type).c_str(), field->length,
                  field->decimals);
    out += line;
  }
  out += "]}\n";
  BatchWrite(out.c_str());
}

// A line of check's report on standard output.
void Finding(const char* format, ...) {
  // The format gets one byte less than the buffer, so a text cut at 510 characters still has room
  // for the line break and the terminator.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  std::strcat(line, "\n");
  BatchWrite(line);
}

// The records the file's bytes hold after the header (an end byte aside).
uint64_t RecordsInFile(const DbfTable& t) {
  int64_t size = 0;
  // A size that cannot be read, a file no longer than its header and a zero record length all
  // count as no records. The tests also keep the division below from a zero divisor and a negative
  // difference.
  if (!PlatFileSize(t.file, &size) || size <= t.header.headerLength || t.header.recordLength == 0) return 0;
  // The division drops a rest shorter than a record. With a 97 byte header, 20 byte records and a
  // 158 byte file, 61 bytes remain: 3 records, and 1 byte left over.
  return static_cast<uint64_t>(size - t.header.headerLength) / t.header.recordLength;
}

uint32_t CheckHeader(const Browser& b) {
  uint32_t findings = 0;
  const DbfTable& t = b.table;
  const uint64_t held = RecordsInFile(t);
  // A nonzero claimedCount is compared in place of the header's count. Too many and too few
  // records are both findings.
  const uint32_t counted = t.claimedCount != 0 ? t.claimedCount : t.header.recordCount;
  if (held != counted) {
    Finding(Msg(MCheckCount), counted, static_cast<unsigned long long>(held));
    ++findings;
  }
  if (t.terminatorByte != kHeaderTerminator) {
    Finding(Msg(MCheckTerminator), t.terminatorByte);
    ++findings;
  }
  return findings;
}

// Returns the number of faults. A run that stops early is told through status, which stays
// untouched otherwise, so the caller must set it first.
uint32_t CheckMemoReferences(Browser& b, const JobProgress* progress, int* status) {
  bool memoFields = false;
  for (const FieldDesc* f = b.table.firstField; f; f = f->next) memoFields |= f->type == 'M';
  // With no memo file open there are no blocks to check: a table with memo fields gets one finding
  // for all of them, a table without any gets none.
  if (b.table.memoFile == kNoFile) {
    if (!memoFields) return 0;
    Finding("%s", Msg(MCheckNoMemoFile));
    return 1;
  }
  MemoCheck check{};
  const int code = CheckMemos(b.table, progress, &check);
  if (code == kMemoCheckCancelled) *status = kBatchInterrupted;
  else if (code == kMemoCheckReadFailed) ReportError(b, kErrRecord);
  else if (code == kMemoCheckNoMemory) ReportError(b, kErrMemory);
  // Indexed by the fault's code, with 0 unused. The order must follow the codes, and a new code
  // needs its message here.
  static const int kFaultMessages[] = {0, MCheckMemoOutside, MCheckMemoInHeader, MCheckMemoDamaged, MCheckMemoShared};
  for (int i = 0; i < check.findingCount; ++i) {
    const MemoFinding& m = check.findings[i];
    char name[sizeof m.field->name + 1];
    NameOf(*m.field, name);
    Finding(Msg(kFaultMessages[m.fault]), m.record, name, static_cast<long long>(m.block));
  }
  uint64_t faults = 0;
  // The faults are counted by kind, apart from the list of findings, which may hold fewer. With 25
  // faults and 20 listed, one more line tells of the other 5.
  for (int k = 1; k <= kMemoShared; ++k) faults += check.faults[k];
  if (faults > static_cast<uint64_t>(check.findingCount))
    Finding(Msg(MCheckMemoMore), static_cast<unsigned long long>(faults - check.findingCount));
  // Faults found before a failed read are still listed and counted; the status alone tells that
  // the check did not get through.
  if (code == kMemoCheckReadFailed || code == kMemoCheckNoMemory) *status = kBatchFailed;
  return static_cast<uint32_t>(faults);
}

bool KeepNothing(void*, const void*, uint32_t) { return true; }

// Every value of every record through the CSV writer, written nowhere.
uint32_t CheckValues(Browser& b, const JobProgress* progress, int* status) {
  // The comma expression reports the error, sets the status and returns 0 findings. BatchCheck
  // looks at the status too, so 0 does not pass for a good result.
  if (!BuildColumns(b)) return ReportError(b, kErrMemory), *status = kBatchFailed, 0;
  // Set before FillExportJob, which makes the job from b. Clearing the two flags brings deleted
  // records and all values into the check.
  b.exportFormat = kExportCsv;
  b.flags &= ~(ExportSkipDeleted | ExportStructureOnly);
  ExportJob job;
  ExportJobParts parts;
  if (!FillExportJob(b, job, parts)) return ReportError(b, kErrMemory), *status = kBatchFailed, 0;
  job.stream = WriterSink{KeepNothing, nullptr};
  std::snprintf(job.target, sizeof job.target, "%s", b.fileName);
  ExportNote note;
  const JobOutcome outcome = RunExport(b.table, job, progress, &note);
  // The parts belong to the job and must last until RunExport has returned.
  FreeExportJobParts(parts);
  if (outcome.code == kJobCancelled) *status = kBatchInterrupted;
  // The export stops at its first failure, so this check adds 1 at most; a finished or cancelled
  // run adds nothing.
  if (outcome.code != kJobFailed && outcome.code != kJobRefused) return 0;
  // A record number means a value is at fault, which is a finding. Without one the run itself
  // failed, which is reported as an error and sets the status.
  if (note.record != 0) {
    Finding(Msg(MCheckValue), note.record, note.field);
  } else {
    ReportExportFailure(b, b.fileName, outcome, note);
    *status = kBatchFailed;
  }
  return 1;
}

}  // namespace

int BatchInfo(Browser& b, const BatchOptions& o) {
  if (!BatchOpenTable(b, o, false)) return kBatchRefused;
  const Facts facts = FactsOf(b);
  if (o.json) InfoJson(b, facts);
  else InfoLines(b, facts);
  return kBatchDone;
}

int BatchCheck(Browser& b, const BatchOptions& o) {
  if (!BatchOpenTable(b, o, false)) return kBatchRefused;
  const JobProgress progress = BatchJobProgress(o);
  int status = kBatchDone;
  uint32_t findings = CheckHeader(b);
  findings += CheckMemoReferences(b, &progress, &status);
  // The full read is the last step and is left out when the memo check was interrupted or failed.
  if (status == kBatchDone) findings += CheckValues(b, &progress, &status);
  // Called only to wipe the progress line before the closing line is written; the status it
  // returns is not used.
  BatchStatusOf(JobOutcome{});
  // An interrupted check gives no closing line, since its count would cover only part of the
  // table.
  if (status == kBatchInterrupted) return status;
  if (findings == 0 && status == kBatchDone) {
    Finding(Msg(MBatchCheckSound), b.table.header.recordCount);
    return kBatchDone;
  }
  Finding(Msg(MCheckFindings), findings);
  return kBatchFailed;
}
