// `tabulor export`: the export job the F9 dialog fills (FillExportJob), here
// filled from the options instead of the dialog: the format, the columns by
// name, the sort keys, the records chosen, the encoding and separator, and
// OUT as given (or standard output, through a sink, for the text formats).
// A stop by SIGINT keeps the earlier OUT: the job never keeps a part.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "run/batch_run.h"
#include "run/batch_selection.h"
#include "screen/columns.h"
#include "screen/column_desc.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/run_recovery.h"
#include "transfer/export.h"

namespace {

bool EndsWith(const char* name, const char* extension) {
  const size_t n = std::strlen(name), e = std::strlen(extension);
  if (n < e) return false;
  for (size_t i = 0; i < e; ++i)
    if (std::tolower(static_cast<unsigned char>(name[n - e + i])) != extension[i]) return false;
  return true;
}

// The format by OUT's extension when --format is not given; CSV otherwise.
int FormatOf(const BatchOptions& o) {
  if (o.format >= 0) return o.format;
  static const struct { const char* extension; int format; } kExtensions[] = {
      {".dbf", kExportDbf}, {".htm", kExportHtml}, {".html", kExportHtml}, {".txt", kExportText}};
  if (o.out)
    for (const auto& e : kExtensions)
      if (EndsWith(o.out, e.extension)) return e.format;
  return kExportCsv;
}

// "A,B" as the job's columns: the fields in that order, each with the width
// and title of its browse column.
int NamedColumns(Browser& b, const char* list, ExportJob& job, ExportColumn** out) {
  uint32_t count = 1;
  for (const char* p = list; *p; ++p) count += *p == ',' ? 1 : 0;
  auto* columns = static_cast<ExportColumn*>(RunAlloc(sizeof(ExportColumn) * count));
  if (!columns) return ReportError(b, kErrMemory), kBatchFailed;
  *out = columns;
  uint32_t n = 0;
  for (const char* p = list; n < count; ++p) {
    const char* end = std::strchr(p, ',');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    const int field = BatchFieldNamed(b, p, length);
    const ColumnDesc* c = field >= 0 ? FindColumn(b, field) : nullptr;
    if (!c) {
      char name[64];
      std::snprintf(name, sizeof name, "%.*s", static_cast<int>(length), p);
      BatchError(Msg(MBatchNoField), name);
      return kBatchRefused;
    }
    columns[n].field = c->fieldIndex;
    columns[n].width = c->width;
    std::memcpy(columns[n].title, c->title, kExportTitleMax);
    columns[n].title[kExportTitleMax] = 0;
    ++n;
    p += length;
  }
  job.columns = columns;
  job.columnCount = n;
  return kBatchDone;
}

// "F[:desc],..." into the Browser's sort keys.
int SortKeys(Browser& b, const char* list) {
  int16_t* fields[kExportKeysMax] = {&b.sortField1, &b.sortField2, &b.sortField3};
  uint16_t* orders[kExportKeysMax] = {&b.sortOrder1, &b.sortOrder2, &b.sortOrder3};
  int k = 0;
  for (const char* p = list; *p; ++k) {
    if (k == kExportKeysMax) {
      BatchError(Msg(MBatchTooMany), "--sort", kExportKeysMax);
      return kBatchRefused;
    }
    const char* end = std::strchr(p, ',');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    const char* colon = static_cast<const char*>(std::memchr(p, ':', length));
    const size_t nameLength = colon ? static_cast<size_t>(colon - p) : length;
    const int field = BatchFieldNamed(b, p, nameLength);
    const bool descending = colon && length - nameLength == 5 && std::strncmp(colon, ":desc", 5) == 0;
    const bool ascending = !colon || (length - nameLength == 4 && std::strncmp(colon, ":asc", 4) == 0);
    if (field < 0 || (!descending && !ascending)) {
      char name[64];
      std::snprintf(name, sizeof name, "%.*s", static_cast<int>(length), p);
      BatchError(Msg(MBatchNoField), name);
      return kBatchRefused;
    }
    *fields[k] = static_cast<int16_t>(field);
    *orders[k] = descending ? 1 : 0;
    p += length + (end ? 1 : 0);
  }
  return kBatchDone;
}

// The separator's byte: one character, or "tab".
int SeparatorByte(const char* text) {
  if (std::strcmp(text, "tab") == 0 || std::strcmp(text, "\\t") == 0) return '\t';
  return text[0] != 0 && text[1] == 0 ? static_cast<unsigned char>(text[0]) : -1;
}

// The page of "CPnnn" (any letter case), 0 for another text.
int CodePageNamed(const char* text) {
  if (std::tolower(static_cast<unsigned char>(text[0])) != 'c' || std::tolower(static_cast<unsigned char>(text[1])) != 'p')
    return 0;
  int page = 0;
  for (const char* p = text + 2; *p; ++p) {
    if (*p < '0' || *p > '9' || page > 99999) return 0;
    page = page * 10 + (*p - '0');
  }
  return page;
}

// The recoding of the table's bytes into page: each byte to the byte of
// page with its character, '?' where page has none.
bool RecodeTo(const Browser& b, int page, unsigned char (&table)[256]) {
  TableCharset from;
  TableCharsetOf(b, from);
  char name[16];
  std::snprintf(name, sizeof name, "CP%d", page);
  uint32_t to[256];
  if (!PlatCharsetToUnicode(name, to)) return false;
  for (int c = 0; c < 256; ++c) {
    table[c] = c < 0x80 ? static_cast<unsigned char>(c) : '?';
    for (int t = 0; t < 256 && from.chars[c] != kPlatNoChar; ++t)
      if (to[t] == from.chars[c]) {
        table[c] = static_cast<unsigned char>(t);
        break;
      }
  }
  return true;
}

// The encoding's choices in the Browser (CSV) or the job (a recoding).
int ApplyEncoding(Browser& b, const BatchOptions& o, int format, ExportJob& job, unsigned char (&recode)[256]) {
  const char* e = o.encoding;
  if (!e) return kBatchDone;
  const bool csv = format == kExportCsv;
  if (std::strcmp(e, "utf-8") == 0 || std::strcmp(e, "utf-8-bom") == 0) {
    if (csv) {
      job.encoding = e[5] == 0 ? kEncodeUtf8 : kEncodeUtf8Bom;
      return kBatchDone;
    }
    BatchError(Msg(MBatchEncodingFor), e, "csv");
    return kBatchRefused;
  }
  if (std::strcmp(e, "table") == 0) {
    if (csv) job.encoding = kEncodeAsStored;
    return kBatchDone;
  }
  const int page = CodePageNamed(e);
  if (page == 0 || !RecodeTo(b, page, recode)) {
    BatchError(Msg(MBatchBadEncoding), e);
    return kBatchRefused;
  }
  if (csv) job.encoding = kEncodeAsStored;
  job.conversion = TextConversion{kConvertByTable, recode};
  job.dbfCodePage = page;
  static const char* const kLabels[] = {"ibm%d", "windows-%d"};
  if (page == 866 || page == 874 || (page >= 1250 && page <= 1258))
    std::snprintf(job.charset, sizeof job.charset, kLabels[page == 866 ? 0 : 1], page);
  else job.charset[0] = 0;
  return kBatchDone;
}

// The Browser's export choices from the options, as the dialog stores them.
int StoreChoices(Browser& b, const BatchOptions& o, int format) {
  b.exportFormat = static_cast<uint16_t>(format);
  b.flags &= ~(ExportHeader | ExportSkipDeleted | ExportFixedWidth | ExportSeparator | ExportStructureOnly |
               ExportStandardLayout | ExportVersion);
  if (!o.noHeader) b.flags |= ExportHeader;
  if (!o.deleted) b.flags |= ExportSkipDeleted;
  if (o.fixed) b.flags |= ExportFixedWidth;
  if (o.structure) b.flags |= ExportStructureOnly;
  if (o.standardOut) {
    if (b.table.layout == kLayoutStandard) {
      BatchError(Msg(MBatchLayoutNotOwn), o.table);
      return kBatchRefused;
    }
    b.flags |= ExportStandardLayout;
  }
  b.exportConversion = 0;
  b.exportEncoding = 0;
  b.exportCsvSeparator = 0;
  b.exportMaskDates = 0;
  b.sortField1 = b.sortField2 = b.sortField3 = -1;
  b.sortAlphabet = o.alphabet ? 1 : 0;
  const int separator = o.separator ? SeparatorByte(o.separator) : format == kExportCsv ? ',' : o.fixed ? ' ' : '\t';
  if (format == kExportCsv) {
    const char* at = separator > 0 ? std::strchr(",;\t", separator) : nullptr;
    if (!at) {
      BatchError(Msg(MBatchBadSeparator), o.separator);
      return kBatchRefused;
    }
    b.exportCsvSeparator = static_cast<uint8_t>(at - ",;\t");
  } else if (separator < 0) {
    BatchError(Msg(MBatchBadSeparator), o.separator);
    return kBatchRefused;
  } else {
    b.flags |= ExportSeparator;
    b.exportSeparator[0] = static_cast<char>(separator);
    b.exportSeparator[1] = 0;
  }
  return o.sort ? SortKeys(b, o.sort) : kBatchDone;
}

// Standard output as the job's stream: the bytes as they are.
bool PutOnStandardOutput(void*, const void* bytes, uint32_t size) {
  return std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0;
}

}  // namespace

int BatchExport(Browser& b, const BatchOptions& o) {
  const int format = FormatOf(o);
  const bool toStandardOutput = !o.out || std::strcmp(o.out, "-") == 0;
  if (toStandardOutput && format == kExportDbf) {
    BatchError("%s", Msg(MBatchDbfNeedsFile));
    return kBatchRefused;
  }
  if (!BatchOpenTable(b, o, false)) return kBatchRefused;
  if (!BuildColumns(b)) return ReportError(b, kErrMemory), kBatchFailed;
  if (const int stored = StoreChoices(b, o, format)) return stored;
  const JobProgress progress = BatchJobProgress(o);
  RecordSelection selection;
  if (const int selected = BatchSelect(b, o, &progress, &selection)) return selected;

  ExportJob job;
  ExportJobParts parts;
  if (!FillExportJob(b, job, parts)) return ReportError(b, kErrMemory), kBatchFailed;
  job.selection = selection;
  std::snprintf(job.target, sizeof job.target, "%s", toStandardOutput ? "-" : o.out);
  if (toStandardOutput) job.stream = WriterSink{PutOnStandardOutput, nullptr};
  ExportColumn* named = nullptr;
  unsigned char recode[256];
  int status = o.columns ? NamedColumns(b, o.columns, job, &named) : kBatchDone;
  if (status == kBatchDone) status = ApplyEncoding(b, o, format, job, recode);
  if (status == kBatchDone && !toStandardOutput && IsOwnSource(b, job.target)) {
    ReportError(b, kErrExportIsTable);
    status = kBatchRefused;
  }
  if (status == kBatchDone) {
    ExportNote note;
    const JobOutcome outcome = RunExport(b.table, job, &progress, &note);
    status = BatchStatusOf(outcome);
    ReportExportRecovery(b, job.target, note.recovery);
    if (status == kBatchInterrupted) BatchError(Msg(MBatchInterrupted), job.target);
    else ReportExportFailure(b, job.target, outcome, note);
  }
  RunFree(named);
  FreeExportJobParts(parts);
  return status;
}
