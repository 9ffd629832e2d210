// Import (Shift+F9) on the browse screen: the source's path asked for (a
// table, or a CSV file by its extension .csv), the import job run
// (import_job.h, which holds the invariants) with the progress meter and
// Esc, its question about refused values answered by a box, its failures
// reported (the box that names the source, the full disk naming the file,
// error 2 or 4), and the window on the new records. Keys typed while it ran
// are dropped, as the meter drops them, so none reaches the browse screen.
#include "transfer/import.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "screen/code_tables.h"
#include "screen/progress_meter.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/import_job.h"
#include "transfer/table_charset.h"
#include "transfer/table_refresh.h"

namespace {

constexpr int kBoxFrame = 12;

// The box that names the source: "Tabulor", its path and the message (with
// the line of a CSV file where it has one).
void SourceBox(const Browser& b, const char* path, int message, uint32_t line) {
  char shortPath[kPathMax];
  ShortenMiddle(path, static_cast<size_t>(b.screenWidth > kBoxFrame + 10 ? b.screenWidth - kBoxFrame : 10), shortPath,
                sizeof shortPath);
  char said[256];
  if (message == MImportCsvOpen || message == MImportCsvWide) std::snprintf(said, sizeof said, Msg(message), line);
  else std::snprintf(said, sizeof said, "%s", Msg(message));
  char text[768];
  std::snprintf(text, sizeof text, "Tabulor\n\n%s\n\n%s\n\n\x01\n%s", shortPath, said, Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Import",
                   reinterpret_cast<const char* const*>(items), 8, 1);
}

// Puts a line at the end of a box's text (capacity bytes, cut when full).
void AddLine(char* text, size_t capacity, const char* line) {
  const size_t used = std::strlen(text);
  std::snprintf(text + used, capacity - used, "%s%s", used ? "\n" : "", line);
}

// The box the import asks before it appends: the refused values (their
// number and the first one) and the records whose flag byte is odd, then
// the question whether to import. True for the import.
bool RefusalsAccepted(void* context, const ImportRefusals& r) {
  const Browser& b = *static_cast<const Browser*>(context);
  char text[768] = "";
  char line[192];
  AddLine(text, sizeof text, Msg(MImportTitle));
  int lines = 1;
  if (r.count != 0) {
    // The value as the box can show it: at most 40 characters, control bytes
    // as dots, text in the screen's code page.
    char value[44];
    size_t n = 0;
    for (; r.text[n] != 0 && n < 40; ++n) value[n] = static_cast<uint8_t>(r.text[n]) < 0x20 ? '.' : r.text[n];
    value[n] = 0;
    if (r.text[n] != 0) std::strcat(value, "...");
    if ((b.flags & TableCodePage) && (r.field->form == kFormCountedText || r.field->form == kFormPaddedText))
      ToDisplay(b, value);
    char name[sizeof r.field->name + 1] = {};
    std::memcpy(name, r.field->name, sizeof r.field->name);
    std::snprintf(line, sizeof line, Msg(MImportRefusedCount), r.count);
    AddLine(text, sizeof text, line);
    std::snprintf(line, sizeof line, Msg(MImportRefusedFirst), r.record, name, value);
    AddLine(text, sizeof text, line);
    lines += 2;
  }
  if (r.oddFlags != 0) {
    std::snprintf(line, sizeof line, Msg(MImportOddFlags), r.oddFlags, r.oddFlagRecord);
    AddLine(text, sizeof text, line);
    ++lines;
  }
  for (const char* rest : {Msg(r.count != 0 ? MImportRefusedAsk : MImportAllAsk), "\x01", Msg(MOk), Msg(MCancel)})
    AddLine(text, sizeof text, rest);
  const char* items = text;
  return hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Import",
                          reinterpret_cast<const char* const*>(items), lines + 4, 2) == 0;
}

}  // namespace

bool IsCsvName(const char* path) {
  const size_t n = std::strlen(path);
  if (n < 4) return false;
  char extension[5];
  for (int i = 0; i < 4; ++i) {
    const char c = path[n - 4 + i];
    extension[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  extension[4] = 0;
  return std::strcmp(extension, ".csv") == 0;
}

void FillImportJob(const Browser& b, const char* path, bool csv, ImportJob& job, TableCharset& charset) {
  job = ImportJob{path, loadedMemoList, b.fileName};
  job.tableCodePage = b.tableCodePage;
  if (csv) {
    TableCharsetOf(b, charset);
    job.kind = kImportCsv;
    // A UTF-8 table takes UTF-8 text as it is.
    job.pageChars = charset.utf8 ? nullptr : charset.chars;
    job.dateMask = compiledMasks[kMaskDateExport];
    job.dateTimeMask = compiledMasks[kMaskDateTimeExport];
  }
}

void ReportImportFailure(const Browser& b, const char* path, const JobOutcome& outcome, const ImportNote& note) {
  if (note.sourceMessage != 0) SourceBox(b, path, note.sourceMessage, note.line);
  if (note.diskFull) ReportFileLine(b, note.file, Msg(MDiskFull));
  else if (outcome.error != 0) ReportError(b, outcome.error);
}

CommandResult ImportRecords(Browser& b) {
  char path[kPathMax + 1] = "";
  if (!hostInfo.InputBox(Msg(MImportTitle), Msg(MImportPrompt), "Tabulorfiles", "", path, kPathMax, "Import",
                         FIB_BUTTONS) ||
      path[0] == 0)
    return kCommandNothing;

  const uint32_t start = RecordCount(b);
  ImportJob job;
  TableCharset charset;
  FillImportJob(b, path, IsCsvName(path), job, charset);
  job.acceptRefusals = RefusalsAccepted;
  job.context = &b;
  ImportNote note;
  const JobProgress progress = ScreenJobProgress(b);
  const JobOutcome outcome = RunImport(b.table, job, &progress, &note);
  EscPressed();
  ReportImportFailure(b, path, outcome, note);
  // The meter covered the key bar: a repaint brings it back.
  if (outcome.count == 0) return outcome.code == kJobRefused ? kCommandNothing : kCommandChanged;
  FitMarksToRecords(b);
  // The window shows the end of the old records and the new ones; in the
  // marked-only view (whose records the import does not change) it stays.
  ShowWindowFrom(b, b.markedOnly ? b.rowMap[0] : start);
  return kCommandChanged;
}
