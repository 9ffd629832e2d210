// The export job as the browse screen runs it: filled from the Browser's
// choices (the shown columns, the marks, the dialog's keys and options, the
// code table in use, the export masks), run with the progress meter and Esc,
// and answered with the boxes the user knows: the failure's, or the
// completion message with the number of records and the time taken.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/number_text.h"
#include "screen/code_page_mark.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/progress_meter.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/run_recovery.h"
#include "transfer/export.h"

namespace {

static_assert(kExportTitleMax == kColumnTitleMax, "a column's title goes into the job whole");

constexpr uint8_t kOemVerticalLine = 0xB3;
constexpr uint8_t kAnsiBrokenBar = 0xA6;

// True when the export's text ends up in the Windows code page or a host
// table: conversion 1, or none while the table is shown in its code page.
bool ExportIsWindows(const Browser& b) {
  return b.exportConversion == 1 || (b.exportConversion == 0 && (b.flags & TableCodePage));
}

// The separator byte: none, one character, or two hexadecimal digits.
uint8_t SeparatorByte(const Browser& b) {
  if (!(b.flags & ExportSeparator)) return 0;
  const char c0 = b.exportSeparator[0], c1 = b.exportSeparator[1];
  if (c0 == 0) return 0;
  uint8_t s = static_cast<uint8_t>(c0);
  if (c1 != 0) {
    const char pair[3] = {c0, c1, 0};
    const int64_t value = ParseHex(pair, 0);
    if (value != 0) s = static_cast<uint8_t>(value);
  }
  if (s == kOemVerticalLine && ExportIsWindows(b)) s = kAnsiBrokenBar;
  return s;
}

// A label of the code page the text is in, or "" when it has none known.
void CharsetLabel(const Browser& b, char (&out)[64]) {
  out[0] = 0;
  if (!ExportIsWindows(b)) {
    const int page = PlatOemCodePage();
    std::snprintf(out, sizeof out, page == 866 ? "ibm866" : "IBM%d", page);
    return;
  }
  if (b.charTable) {
    const char* name = b.charTable->TableName;
    size_t i = 0;
    for (; name[i] && i + 1 < sizeof out; ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (!std::isalnum(c) && c != '-' && c != '_') return (void)(out[0] = 0);
      out[i] = static_cast<char>(std::tolower(c));
    }
    out[i] = 0;
    return;
  }
  const int page = PlatAnsiCodePage();
  if (page == 874 || (page >= 1250 && page <= 1258)) std::snprintf(out, sizeof out, "windows-%d", page);
}

// exportConversion as the job's: 1 is the way typed text goes into the table
// (a host table's encoding, else OEM to ANSI), 2 the way table text comes to
// the screen.
TextConversion ConversionOf(const Browser& b) {
  TextConversion c;
  // UTF-8 text is left in its own page: the byte conversions would garble it.
  if (b.codeTableNumber == kCodeTableUtf8) return c;
  if (b.exportConversion == 1) {
    c.kind = b.charTable ? kConvertByTable : kConvertOemToAnsi;
    if (b.charTable) c.table = b.charTable->EncodeTable;
  } else if (b.exportConversion == 2) {
    c.kind = b.charTable ? kConvertByTable : kConvertAnsiToOem;
    if (b.charTable) c.table = b.charTable->DecodeTable;
  }
  return c;
}

// The code page the exported text is in when it is not the one the open
// table's mark names (0): the page of its .cpg when it is not converted, the
// screen's OEM page after the conversion to it, else the page of the Windows
// conversion or of the code table in use.
int OutputCodePage(const Browser& b, const TextConversion& conversion) {
  if (conversion.kind == kConvertNone) return b.tableCodePageFile ? b.tableCodePage : 0;
  if (b.exportConversion == 2) return PlatOemCodePage();
  return b.charTable ? CodePageOfTableName(b.charTable->TableName, sizeof b.charTable->TableName)
                     : PlatAnsiCodePage();
}

// The version typed in the dialog for a DBF export, -1 for the table's own.
int16_t ChosenVersion(const Browser& b) {
  if (!(b.flags & ExportVersion) || b.exportVersion[0] == 0 || b.exportVersion[1] == 0) return -1;
  const char pair[3] = {b.exportVersion[0], b.exportVersion[1], 0};
  const int64_t value = ParseHex(pair, -1);
  return value < 0 ? -1 : static_cast<int16_t>(value & 0xFF);
}

void ExportCompletion(const char* target, uint32_t records, uint32_t milliseconds) {
  // Message 79 takes the two numbers; any other conversion in it is shown as
  // written rather than read as an argument.
  char counts[256];
  const uint32_t values[2] = {records, milliseconds};
  int used = 0;
  size_t o = 0;
  for (const char* p = Msg(MExportDone); *p && o + 12 < sizeof counts; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      counts[o++] = '%';
      ++p;
    } else if (p[0] == '%' && (p[1] == 'u' || p[1] == 'd') && used < 2) {
      o += static_cast<size_t>(std::snprintf(counts + o, sizeof counts - o, "%u", values[used++]));
      ++p;
    } else {
      counts[o++] = *p;
    }
  }
  counts[o] = 0;
  char text[kRewritePathMax + 512];
  std::snprintf(text, sizeof text, "%s\n\n%s\n\n%s\n\x01\n%s", Msg(MExportTitle), target, counts, Msg(MOk));
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Export", reinterpret_cast<const char* const*>(text), 7,
                   1);
}

}  // namespace

void ExportTargetPath(const Browser& b, char (&out)[kRewritePathMax]) {
  static const char* const kExtensions[] = {".txt", ".htm", ".dbf"};
  const char* extension = b.exportFormat < 3 ? kExtensions[b.exportFormat] : "";
  std::snprintf(out, sizeof out, "%.*s%s", kPathMax - 1, b.exportName, extension);
}

bool FillExportJob(Browser& b, ExportJob& job, ExportColumn** columns) {
  job = ExportJob{};
  uint32_t count = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) ++count;
  *columns = count != 0 ? static_cast<ExportColumn*>(RunAlloc(sizeof(ExportColumn) * count)) : nullptr;
  if (count != 0 && !*columns) return false;
  uint32_t i = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next, ++i) {
    ExportColumn& column = (*columns)[i];
    column.field = c->fieldIndex;
    column.width = c->width;
    std::memcpy(column.title, c->title, kColumnTitleMax);
    column.title[kColumnTitleMax] = 0;
  }
  job.format = b.exportFormat;
  ExportTargetPath(b, job.target);
  job.columns = *columns;
  job.columnCount = count;
  job.selection = MarkedSelection(b);

  const int16_t fields[kExportKeysMax] = {b.sortField1, b.sortField2, b.sortField3};
  const uint16_t orders[kExportKeysMax] = {b.sortOrder1, b.sortOrder2, b.sortOrder3};
  for (int k = 0; k < kExportKeysMax && fields[k] >= 0; ++k) job.keys[k] = {fields[k], orders[k] != 0};
  const uint32_t candidates = b.markedCount != 0 ? b.markedCount : RecordCount(b);
  if (candidates != 0 && (b.sortBufferSize < 1 || static_cast<uint32_t>(b.sortBufferSize) > candidates))
    b.sortBufferSize = static_cast<int16_t>(candidates);
  job.sortBuffer = b.sortBufferSize > 0 ? static_cast<uint32_t>(b.sortBufferSize) : 0;

  job.skipDeleted = (b.flags & ExportSkipDeleted) != 0;
  job.structureOnly = (b.flags & ExportStructureOnly) != 0;
  job.header = (b.flags & ExportHeader) != 0;
  job.fixedWidth = (b.flags & ExportFixedWidth) != 0;
  job.separator = SeparatorByte(b);
  job.conversion = ConversionOf(b);
  CharsetLabel(b, job.charset);
  job.dateMask = compiledMasks[kMaskDateExport];
  job.dateTimeMask = compiledMasks[kMaskDateTimeExport];
  job.dbfVersion = ChosenVersion(b);
  job.standardLayout = (b.flags & ExportStandardLayout) != 0;
  job.dbfCodePage = OutputCodePage(b, job.conversion);
  job.dbfCodePageFile = b.tableCodePageFile != 0;
  return true;
}

void ReportExportFailure(const Browser& b, const JobOutcome& outcome, const ExportNote& note) {
  if (outcome.code != kJobRefused && outcome.code != kJobFailed) return;
  if (note.message == 0) {
    if (outcome.error != 0) ReportError(b, outcome.error);
    return;
  }
  char line[256];
  const char* format = Msg(note.message);
  switch (note.message) {
    case MExportBadTime:
    case MExportMemoEndByte:
    case MExportMemoUnread: std::snprintf(line, sizeof line, format, static_cast<unsigned>(note.record), note.field); break;
    case MExportNoMemoVersion: std::snprintf(line, sizeof line, format, note.version); break;
    case MExportMemoMixed: std::snprintf(line, sizeof line, format, note.name); break;
    default: std::snprintf(line, sizeof line, format, note.field); break;
  }
  ReportExportLine(b, line);
}

void ExportFromChoices(Browser& b) {
  ExportJob job;
  ExportColumn* columns = nullptr;
  if (!FillExportJob(b, job, &columns)) {
    ReportError(b, kErrMemory);
    return;
  }
  const uint32_t start = PlatTickCount();
  const JobProgress progress = ScreenJobProgress(b);
  ExportNote note;
  const JobOutcome outcome = RunExport(b.table, job, &progress, &note);
  RunFree(columns);
  ReportExportRecovery(b, note.recovery);
  if (outcome.code == kJobDone || outcome.code == kJobCancelled)
    ExportCompletion(job.target, static_cast<uint32_t>(outcome.count), PlatTickCount() - start);
  else
    ReportExportFailure(b, outcome, note);
}
