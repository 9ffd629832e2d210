// The CSV import: the first line names the columns; each later record
// becomes one new record of the open table. A column is matched to the
// field of its name, letter case aside (the first such column wins); other
// columns are left out, and fields without a column stay empty. Every value
// is stored through the text path the editors use and read back (import
// values, I6): a text exactly as it stands, a number as the same number, a
// D or T value in ISO form (YYYY-MM-DD, YYYY-MM-DD HH:MM:SS, a T between
// date and time allowed), in the job's masks or as stored, a logical as T,
// F, Y, N or ?, or the words true, false, yes, no; a memo text whole into
// the memo file. An empty value leaves the field empty, null where the
// field can be. A value the field cannot hold exactly, or whose characters
// the table's code page lacks, is a refusal.
//
// Two passes over the file: the trial reads every record and tries every
// value before anything is appended (a broken file, a line wider than the
// titles, the refusals and their question all come then), the second
// appends. The invariants I1-I3 and I6-I8 of import_job.cpp hold.
#include "transfer/import_csv.h"

#include <cstring>

#include "engine/date_fields.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "shell/messages.h"
#include "transfer/csv_reader.h"
#include "transfer/import_append.h"
#include "transfer/import_values.h"
#include "transfer/text_bytes.h"

namespace {

enum Pass : int { kTrial, kAppend };

enum Failure : int {
  kNoFailure,
  kTableFailed,  // the open table or its memo file: error 2
  kSourceFailed, // the CSV file: the note's message
  kStopped,
  kNoMemory,
};

struct CsvImport {
  const ImportJob& job;
  DbfTable& table;
  CsvReader reader;
  bool utf8;
  PageBytes page;
  FieldDesc** fieldOf;  // per column of the file: its field, or null
  uint32_t columns;
  bool memos;           // some column goes to a memo field
  char* memo;           // a memo value on its way to the memo file
  uint32_t memoCapacity;
  ImportRefusals refusals;
  ImportSteps steps;
  ImportNote& note;
  bool diskFull;
  bool memoFailed;
};

bool NameIs(const FieldDesc& f, std::string_view name) {
  char own[sizeof f.name + 1] = {};
  std::memcpy(own, f.name, sizeof f.name);
  if (std::strlen(own) != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(own[i]), b = static_cast<unsigned char>(name[i]);
    const unsigned char ua = a >= 'a' && a <= 'z' ? a - 32 : a, ub = b >= 'a' && b <= 'z' ? b - 32 : b;
    if (ua != ub) return false;
  }
  return true;
}

// The fields a value can go to: not the null flags, nor the binary objects,
// which have no text form; memo fields only with a memo file that can be
// written.
bool TakesValues(const DbfTable& t, const FieldDesc& f) {
  if (IsNullFlagsField(f) || !HasTextValue(f.form)) return false;
  if (IsMemoForm(f.form)) return t.memoFile != kNoFile && !t.memoReadOnly;
  return true;
}

// A value's bytes in the table's code page, into out (size bytes with the
// terminator); false when it is too long or its characters are not the
// page's.
bool PageText(const CsvImport& im, std::string_view value, char* out, uint32_t size) {
  if (value.size() >= size) return false;
  if (!value.empty()) std::memcpy(out, value.data(), value.size());
  out[value.size()] = 0;
  uint32_t length = static_cast<uint32_t>(value.size());
  return !im.utf8 || Utf8ToPage(im.page, out, &length);
}

// Matches the title line; answers the number of columns that found a field.
uint32_t MatchColumns(CsvImport& im) {
  uint32_t matched = 0;
  for (uint32_t i = 0; i < im.columns; ++i) {
    im.fieldOf[i] = nullptr;
    std::string_view title = CsvValue(im.reader, i);
    while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
    while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    char name[kFieldTextSize];
    if (!PageText(im, title, name, sizeof name)) continue;
    for (FieldDesc* f = im.table.firstField; f; f = f->next) {
      if (!TakesValues(im.table, *f) || !NameIs(*f, name)) continue;
      bool taken = false;
      for (uint32_t k = 0; k < i; ++k) taken = taken || im.fieldOf[k] == f;
      if (taken) break;
      im.fieldOf[i] = f;
      ++matched;
      im.memos = im.memos || IsMemoForm(f->form);
      break;
    }
  }
  return matched;
}

// A D or T line through the masks it may come in; true when one holds it.
bool StoreDateValue(CsvImport& im, char* text) {
  static uint8_t isoDate[kCompiledMaskSize], isoTime[kCompiledMaskSize];
  if (isoDate[0] == 0) {
    CompileMask("yyyy-mm-dd", isoDate);
    CompileMask("yyyy-mm-dd hh:mi:se", isoTime);
  }
  DbfTable& t = im.table;
  const bool time = t.currentField->form != kFormDate;
  const size_t length = std::strlen(text);
  if (time && length == 19 && text[10] == 'T') text[10] = ' ';
  const uint8_t* masks[4] = {time ? isoTime : isoDate, time ? isoDate : nullptr,
                             time ? im.job.dateTimeMask : im.job.dateMask,
                             time ? kStoredDateTimeMask : kStoredDateMask};
  for (const uint8_t* mask : masks) {
    char shape[kMaskTextSize];
    if (mask == nullptr || std::strlen(FormatDateTime(shape, DateTimeParts{}, mask)) != length) continue;
    if (StoreDateFieldLine(t, text, mask) != kDateLineInvalid) return true;
  }
  ClearField(t);
  return false;
}

bool StoreLogicalValue(DbfTable& t, const char* text) {
  static const struct { const char* word; const char* stored; } kWords[] = {
      {"T", "T"}, {"F", "F"}, {"Y", "Y"}, {"N", "N"}, {"?", "?"},
      {"TRUE", "T"}, {"FALSE", "F"}, {"YES", "Y"}, {"NO", "N"}};
  char upper[8] = {};
  size_t n = 0;
  while (*text == ' ') ++text;
  for (; text[n] && text[n] != ' ' && n < sizeof upper - 1; ++n)
    upper[n] = static_cast<char>(text[n] >= 'a' && text[n] <= 'z' ? text[n] - 32 : text[n]);
  for (size_t k = n; text[k]; ++k)
    if (text[k] != ' ' || k >= sizeof upper - 1) n = sizeof upper;
  for (const auto& w : kWords)
    if (n < sizeof upper && std::strcmp(upper, w.word) == 0) {
      SetFieldText(t, w.stored);
      return true;
    }
  ClearField(t);
  return false;
}

void SetNull(DbfTable& t, const FieldDesc& f) {
  if (f.nullMask != 0 && t.nullFlags != nullptr) t.nullFlags[f.nullByte] |= f.nullMask;
}

// Stores value into field f (not a memo field) of the buffered record;
// false when the field cannot hold it exactly (it is then left empty).
bool StoreValue(CsvImport& im, FieldDesc& f, std::string_view value, char* text) {
  DbfTable& t = im.table;
  t.currentField = &f;
  ClearField(t);
  if (value.empty()) {
    SetNull(t, f);
    return true;
  }
  if (!PageText(im, value, text, kFieldTextSize)) return false;
  if (IsDateForm(f.form)) return StoreDateValue(im, text);
  if (f.form == kFormLogical) return StoreLogicalValue(t, text);
  // A date-time of seconds takes the ISO form with its T too.
  if (f.form == kFormDoubleTime && std::strlen(text) == 19 && text[10] == 'T') text[10] = ' ';
  return StoreTextExactly(t, text);
}

// The memo value of column i in the table's code page, in im.memo; false
// when its characters are not the page's or memory runs out.
bool MemoText(CsvImport& im, std::string_view value, uint32_t* length) {
  if (value.size() + 1 > im.memoCapacity) {
    EngineFree(im.memo);
    im.memoCapacity = static_cast<uint32_t>(value.size() + 1);
    im.memo = static_cast<char*>(EngineAlloc(im.memoCapacity));
    if (!im.memo) {
      im.memoCapacity = 0;
      return false;
    }
  }
  if (!value.empty()) std::memcpy(im.memo, value.data(), value.size());
  im.memo[value.size()] = 0;
  *length = static_cast<uint32_t>(value.size());
  return !im.utf8 || Utf8ToPage(im.page, im.memo, length);
}

// The new record of the reader's record: every field cleared, each matched
// column's value stored (the refusals counted in the trial); line is the
// record's first line.
void BuildRecord(CsvImport& im, Pass pass) {
  DbfTable& t = im.table;
  std::memset(t.recordBuffer, ' ', t.header.recordLength);
  for (FieldDesc* f = t.firstField; f; f = f->next)
    if (IsNullFlagsField(*f)) std::memset(t.recordBuffer + f->offset, 0, f->length);
  for (FieldDesc* f = t.firstField; f; f = f->next) {
    if (IsNullFlagsField(*f)) continue;
    t.currentField = f;
    ClearField(t);
  }
  const uint32_t values = im.reader.count < im.columns ? im.reader.count : im.columns;
  for (uint32_t i = 0; i < values; ++i) {
    FieldDesc* f = im.fieldOf[i];
    if (f == nullptr) continue;
    const std::string_view value = CsvValue(im.reader, i);
    char text[kFieldTextSize];
    bool held;
    if (IsMemoForm(f->form)) {
      uint32_t length = 0;
      held = value.empty() || MemoText(im, value, &length);
      t.currentField = f;
      ClearField(t);
      if (value.empty()) SetNull(t, *f);
    } else {
      held = StoreValue(im, *f, value, text);
    }
    ImportRefusals& r = im.refusals;
    if (pass == kTrial && !held && r.count++ == 0) {
      r.record = im.reader.line;
      r.field = f;
      // In the table's code page when it converts, else as the file has it.
      const size_t n = value.size() < sizeof r.text - 1 ? value.size() : sizeof r.text - 1;
      if (n != 0) std::memcpy(r.text, value.data(), n);
      r.text[n] = 0;
      if (im.utf8) {
        std::memcpy(text, r.text, n + 1);
        uint32_t length = static_cast<uint32_t>(n);
        if (Utf8ToPage(im.page, text, &length)) std::memcpy(r.text, text, length + 1);
      }
    }
  }
}

// The memos of the record just appended.
Failure StoreMemos(CsvImport& im) {
  DbfTable& t = im.table;
  const uint32_t values = im.reader.count < im.columns ? im.reader.count : im.columns;
  for (uint32_t i = 0; i < values; ++i) {
    FieldDesc* f = im.fieldOf[i];
    const std::string_view value = CsvValue(im.reader, i);
    if (f == nullptr || !IsMemoForm(f->form) || value.empty()) continue;
    uint32_t length = 0;
    if (!MemoText(im, value, &length)) continue;  // refused in the trial: left empty
    t.currentField = f;
    if (StoreMemo(t, reinterpret_cast<const uint8_t*>(im.memo), length) != kMemoDone) {
      im.diskFull = PlatDiskFull();
      im.memoFailed = true;
      return kTableFailed;
    }
  }
  return kNoFailure;
}

Failure SourceFailure(CsvImport& im, int read) {
  if (read == kCsvNoMemory) return kNoMemory;
  im.note.sourceMessage = read == kCsvOpenQuote ? MImportCsvOpen : MImportSourceRead;
  im.note.line = im.reader.line;
  return kSourceFailed;
}

// One pass over the records after the title line.
Failure RunPass(CsvImport& im, Pass pass, uint32_t* appended) {
  DbfTable& t = im.table;
  const uint32_t start = t.header.recordCount;
  MemoState before{};
  bool saved = false;
  if (!CsvRewind(im.reader) || CsvNext(im.reader) != kCsvRecord) return SourceFailure(im, kCsvReadFailed);
  Failure failure = kNoFailure;
  uint64_t done = CsvPosition(im.reader);
  int read;
  while (failure == kNoFailure && (read = CsvNext(im.reader)) == kCsvRecord) {
    if (im.reader.count > im.columns) {
      im.note.sourceMessage = MImportCsvWide;
      im.note.line = im.reader.line;
      return kSourceFailed;
    }
    BuildRecord(im, pass);
    if (pass == kAppend) {
      if (!AppendNoted(t, im.memos, before, &saved, &im.diskFull)) failure = kTableFailed;
      else if (im.memos) failure = StoreMemos(im);
      if (failure != kNoFailure) break;
      // Complete: nothing of it is taken back.
      ++*appended;
      saved = false;
    }
    const uint64_t at = CsvPosition(im.reader);
    const uint64_t units = at - done;
    done = at;
    if (ImportStep(im.steps, static_cast<uint32_t>(units))) failure = kStopped;
  }
  if (failure == kNoFailure && read != kCsvEnd) failure = SourceFailure(im, read);
  if (pass == kAppend && failure != kNoFailure && failure != kStopped) {
    // I2: nothing of the broken record stays.
    TruncateRecords(t, start + *appended);
    if (saved) RestoreMemoState(t, before);
  }
  // The trial's record is no record of the table.
  if (pass == kTrial) t.bufferedRecord = 0;
  return failure;
}

JobOutcome Run(CsvImport& im) {
  DbfTable& t = im.table;
  if (CsvNext(im.reader) != kCsvRecord) return {kJobDone, 0, 0};
  im.columns = im.reader.count;
  im.fieldOf = static_cast<FieldDesc**>(EngineAlloc(sizeof(FieldDesc*) * im.columns));
  if (!im.fieldOf) return {kJobFailed, kErrMemory, 0};
  if (MatchColumns(im) == 0) {
    im.note.sourceMessage = MImportNoColumn;
    return {kJobRefused, 0, 0};
  }
  FieldDesc* const savedField = t.currentField;
  // The steps count the file's bytes, once in each pass.
  BeginImportSteps(im.steps, im.steps.progress, CsvSize(im.reader) * 2, UINT32_MAX);
  uint32_t appended = 0;
  Failure failure = RunPass(im, kTrial, &appended);
  t.currentField = savedField;
  if (failure == kStopped) return {kJobCancelled, 0, 0};
  if (failure != kNoFailure) return {kJobFailed, failure == kNoMemory ? kErrMemory : 0, 0};
  if (im.refusals.count != 0 && im.job.acceptRefusals && !im.job.acceptRefusals(im.job.context, im.refusals))
    return {kJobCancelled, 0, 0};

  const uint32_t start = t.header.recordCount;
  MemoState initial{};
  if (im.memos && !SaveMemoState(t, initial)) return {kJobFailed, kErrRecord, 0};
  failure = RunPass(im, kAppend, &appended);
  t.currentField = savedField;
  if (failure == kStopped) {
    TakeBackImport(t, start, im.memos, initial);
    return {kJobCancelled, 0, 0};
  }
  const bool counted = ImportCounted(t, start, im.memos, initial, &appended);
  JobOutcome outcome{kJobDone, 0, appended};
  if (failure == kSourceFailed) outcome.code = kJobFailed;
  if (failure == kNoMemory) outcome = {kJobFailed, kErrMemory, appended};
  if (failure == kTableFailed || !counted) outcome = {kJobFailed, kErrRecord, appended};
  if (failure == kTableFailed && im.diskFull) {
    im.note.diskFull = true;
    im.note.file = im.memoFailed ? t.memoPath : im.job.scratchBeside;
  }
  return outcome;
}

}  // namespace

JobOutcome RunCsvImport(DbfTable& table, const ImportJob& job, const JobProgress* progress, ImportNote& note) {
  CsvImport im{job, table, CsvReader{}, false, PageBytes{}, nullptr, 0, false, nullptr, 0, ImportRefusals{},
               ImportSteps{}, note, false, false};
  CsvShape shape{false, ','};
  if (!DetectCsv(job.source, &shape) || !CsvOpen(im.reader, job.source, job.separator ? job.separator : shape.separator)) {
    note.sourceMessage = MCannotOpen;
    return {kJobRefused, 0, 0};
  }
  im.utf8 = job.encoding == kCsvUtf8 || (job.encoding == kCsvDetect && shape.utf8);
  im.utf8 = im.utf8 && job.pageChars != nullptr;
  if (im.utf8) BuildPageBytes(job.pageChars, im.page);
  im.steps.progress = progress;
  const JobOutcome outcome = Run(im);
  CsvClose(im.reader);
  EngineFree(im.fieldOf);
  EngineFree(im.memo);
  return outcome;
}
