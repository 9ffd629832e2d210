// The export job as the browse screen runs it: filled from the Browser's
// choices (the shown columns, the marks, the dialog's keys and options, the
// code table in use, the export masks), run with the progress meter and Esc,
// and answered with the boxes the user knows: the failure's naming the file
// that failed, the question after Esc whether the part written is to replace
// the file (not, unless the user says so), or the completion message with
// the number of records and the time taken.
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
#include "transfer/collation.h"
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
  // UTF-8 text is written unconverted (ConversionOf).
  if (Utf8View(b)) return (void)std::snprintf(out, sizeof out, "utf-8");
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

// Message 79 (or 161) with its numbers; any other conversion in it is shown
// as written rather than read as an argument.
void FormatCounts(int message, const uint32_t* values, int count, char (&out)[256]) {
  int used = 0;
  size_t o = 0;
  for (const char* p = Msg(message); *p && o + 12 < sizeof out; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      out[o++] = '%';
      ++p;
    } else if (p[0] == '%' && (p[1] == 'u' || p[1] == 'd') && used < count) {
      o += static_cast<size_t>(std::snprintf(out + o, sizeof out - o, "%u", values[used++]));
      ++p;
    } else {
      out[o++] = *p;
    }
  }
  out[o] = 0;
}

void ExportCompletion(const char* target, uint32_t records, uint32_t milliseconds) {
  char counts[256];
  const uint32_t values[2] = {records, milliseconds};
  FormatCounts(MExportDone, values, 2, counts);
  char text[kRewritePathMax + 512];
  std::snprintf(text, sizeof text, "%s\n\n%s\n\n%s\n\x01\n%s", Msg(MExportTitle), target, counts, Msg(MOk));
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Export", reinterpret_cast<const char* const*>(text), 7,
                   1);
}

// What the question after a stop needs: the screen and the file.
struct StopQuestion {
  Browser* b;
  const char* target;
  bool asked;
};

// The box after a stop: the records written, the file, and the question
// whether the part replaces it (the first button, the default, drops it);
// without records, when there is nothing to keep, it only says so. Answers
// the button chosen.
int StoppedBox(const StopQuestion& q, uint64_t records, bool ask) {
  char counts[256];
  const uint32_t values[1] = {static_cast<uint32_t>(records > UINT32_MAX ? UINT32_MAX : records)};
  FormatCounts(MExportStopped, values, 1, counts);
  char shortPath[kPathMax];
  const int width = q.b->screenWidth > 22 ? q.b->screenWidth - 12 : 10;
  ShortenMiddle(q.target, static_cast<size_t>(width), shortPath, sizeof shortPath);
  char text[kRewritePathMax + 768];
  if (ask)
    std::snprintf(text, sizeof text, "%s\n%s\n%s\n%s\n\x01\n%s\n%s", Msg(MExportTitle), counts, shortPath,
                  Msg(MExportKeepAsk), Msg(MExportDiscard), Msg(MExportKeep));
  else
    std::snprintf(text, sizeof text, "%s\n%s\n\x01\n%s", Msg(MExportTitle), counts, Msg(MOk));
  return hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE, "Export", reinterpret_cast<const char* const*>(text),
                          ask ? 7 : 4, ask ? 2 : 1);
}

bool KeepStoppedPart(void* context, uint64_t records) {
  auto& q = *static_cast<StopQuestion*>(context);
  q.asked = true;
  return StoppedBox(q, records, true) == 1;
}

bool EndsWith(const char* name, size_t length, const char* extension) {
  const size_t n = std::strlen(extension);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(name[length - n + i])) != extension[i]) return false;
  return true;
}

// True when the name ends in an extension the format may keep.
bool HasOwnExtension(const char* name, uint16_t format) {
  static const char* const kTextKinds[] = {".txt", ".csv", ".tsv", ".htm", ".html"};
  const size_t length = std::strlen(name);
  if (format == kExportDbf) return EndsWith(name, length, ".dbf");
  for (const char* extension : kTextKinds)
    if (EndsWith(name, length, extension)) return true;
  return false;
}

}  // namespace

void ExportTargetPath(const Browser& b, char (&out)[kRewritePathMax]) {
  static const char* const kExtensions[] = {".txt", ".htm", ".dbf", ".csv"};
  const char* extension = b.exportFormat < 4 ? kExtensions[b.exportFormat] : "";
  char name[kPathMax];
  std::snprintf(name, sizeof name, "%.*s", kPathMax - 1, b.exportName);
  if (HasOwnExtension(name, b.exportFormat)) extension = "";
  std::snprintf(out, sizeof out, "%s%s", name, extension);
}

bool FillExportJob(Browser& b, ExportJob& job, ExportJobParts& parts) {
  job = ExportJob{};
  parts = ExportJobParts{};
  uint32_t count = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) ++count;
  parts.columns = count != 0 ? static_cast<ExportColumn*>(RunAlloc(sizeof(ExportColumn) * count)) : nullptr;
  parts.charset = static_cast<TableCharset*>(RunAlloc(sizeof(TableCharset)));
  parts.ranks = static_cast<uint8_t*>(RunAlloc(256));
  if ((count != 0 && !parts.columns) || !parts.charset || !parts.ranks) {
    FreeExportJobParts(parts);
    return false;
  }
  uint32_t i = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next, ++i) {
    ExportColumn& column = parts.columns[i];
    column.field = c->fieldIndex;
    column.width = c->width;
    std::memcpy(column.title, c->title, kColumnTitleMax);
    column.title[kColumnTitleMax] = 0;
  }
  job.format = b.exportFormat;
  ExportTargetPath(b, job.target);
  job.columns = parts.columns;
  job.columnCount = count;
  job.selection = MarkedSelection(b);
  // Only CSV and the alphabet need the code page's characters.
  const bool charset = b.exportFormat == kExportCsv || b.sortAlphabet;
  if (charset) TableCharsetOf(b, *parts.charset);

  const int16_t fields[kExportKeysMax] = {b.sortField1, b.sortField2, b.sortField3};
  const uint16_t orders[kExportKeysMax] = {b.sortOrder1, b.sortOrder2, b.sortOrder3};
  for (int k = 0; k < kExportKeysMax && fields[k] >= 0; ++k) job.keys[k] = {fields[k], orders[k] != 0};
  if (b.sortAlphabet) {
    BuildCollation(parts.charset->chars, parts.ranks);
    job.keyRanks = parts.ranks;
  }
  if (b.sortMemory != 0) job.sortMemory = b.sortMemory;

  job.skipDeleted = (b.flags & ExportSkipDeleted) != 0;
  job.structureOnly = (b.flags & ExportStructureOnly) != 0;
  job.header = (b.flags & ExportHeader) != 0;
  job.fixedWidth = (b.flags & ExportFixedWidth) != 0;
  job.separator = SeparatorByte(b);
  job.conversion = ConversionOf(b);
  CharsetLabel(b, job.charset);
  if (b.exportFormat == kExportCsv) {
    static const uint8_t kSeparators[] = {',', ';', '\t'};
    static const uint8_t kEncodings[] = {kEncodeUtf8, kEncodeUtf8Bom, kEncodeAsStored};
    job.separator = kSeparators[b.exportCsvSeparator < 3 ? b.exportCsvSeparator : 0];
    job.encoding = kEncodings[b.exportEncoding < 3 ? b.exportEncoding : 0];
    // UTF-8 text goes out as it is.
    job.pageChars = parts.charset->utf8 ? nullptr : parts.charset->chars;
    job.isoDates = b.exportMaskDates == 0;
    job.conversion = TextConversion{};
  }
  job.dateMask = compiledMasks[kMaskDateExport];
  job.dateTimeMask = compiledMasks[kMaskDateTimeExport];
  job.dbfVersion = ChosenVersion(b);
  job.standardLayout = (b.flags & ExportStandardLayout) != 0;
  job.dbfCodePage = OutputCodePage(b, job.conversion);
  job.dbfCodePageFile = b.tableCodePageFile != 0;
  return true;
}

void FreeExportJobParts(ExportJobParts& parts) {
  RunFree(parts.columns);
  RunFree(parts.charset);
  RunFree(parts.ranks);
  parts = ExportJobParts{};
}

void ReportExportFailure(const Browser& b, const char* target, const JobOutcome& outcome, const ExportNote& note) {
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
    case MCannotOpen:
    case MCannotWrite:
    case MDiskFull: std::snprintf(line, sizeof line, "%s", format); break;
    default: std::snprintf(line, sizeof line, format, note.field); break;
  }
  ReportFileLine(b, note.file[0] ? note.file : target, line);
}

void ExportFromChoices(Browser& b) {
  ExportJob job;
  ExportJobParts parts;
  if (!FillExportJob(b, job, parts)) {
    ReportError(b, kErrMemory);
    return;
  }
  StopQuestion question{&b, job.target, false};
  job.keepPart = KeepStoppedPart;
  job.context = &question;
  const uint32_t start = PlatTickCount();
  const JobProgress progress = ScreenJobProgress(b);
  ExportNote note;
  const JobOutcome outcome = RunExport(b.table, job, &progress, &note);
  FreeExportJobParts(parts);
  ReportExportRecovery(b, job.target, note.recovery);
  if (outcome.code == kJobDone)
    ExportCompletion(job.target, static_cast<uint32_t>(outcome.count), PlatTickCount() - start);
  else if (outcome.code == kJobCancelled && !question.asked)
    StoppedBox(question, outcome.count, false);
  else
    ReportExportFailure(b, job.target, outcome, note);
}
