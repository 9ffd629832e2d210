// The undo and redo commands: the journal's answer turned into boxes.
#include "commands/undo.h"

#include <cstdio>

#include "engine/run_journal.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/report_text.h"
#include "shell/step_text.h"

namespace {

// Why the table is open for reading only, as the open said it.
int WhyReadOnly(const Browser& b) {
  switch (b.table.readOnlyWhy) {
    case kReadOnlyInUse: return MOpenInUse;
    case kReadOnlyDenied: return MOpenDenied;
    case kReadOnlyUnknown: return MOpenReadOnly;
    default: return MUndoViewOnly;
  }
}

int AskConflict(void*, uint32_t record) {
  char question[256];
  if (record == 0) std::snprintf(question, sizeof question, "%s", Msg(MUndoHeaderConflict));
  else std::snprintf(question, sizeof question, Msg(MUndoConflict), static_cast<unsigned>(record));
  char text[768];
  std::snprintf(text, sizeof text, "\n%s\n\x01\n%s\n%s\n%s\n%s", question, Msg(MOverwrite), Msg(MSkip),
                Msg(MOverwriteAll), Msg(MSkipAll));
  const char* items = text;
  switch (hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Undo",
                           reinterpret_cast<const char* const*>(items), 7, 4)) {
    case 0: return kConflictOverwrite;
    case 1: return kConflictSkip;
    case 2: return kConflictOverwriteAll;
    default: return kConflictSkipAll;
  }
}

// What was done otherwise than asked, in one box.
void ShowNotes(Browser& b, bool redo, const UndoReport& r) {
  if (r.flagged == 0 && r.skipped == 0 && !r.memoKept) return;
  char step[128], title[256];
  StepText(0, r.subject, step, sizeof step);
  std::snprintf(title, sizeof title, Msg(redo ? MRedoDone : MUndoDone), step, static_cast<unsigned>(r.records));
  ReportText report;
  BeginReport(report, b, title);
  if (r.flagged != 0) AddReportLine(report, Msg(MUndoFlagged), static_cast<unsigned>(r.flagged));
  if (r.skipped != 0) AddReportLine(report, Msg(MUndoSkipped), static_cast<unsigned>(r.skipped));
  if (r.memoKept) AddReportLine(report, "%s", Msg(MUndoMemoKept));
  ShowReport(report, "Undo");
}

}  // namespace

CommandResult UndoCommand(Browser& b, bool redo) {
  if (b.readOnly) {
    char line[512];
    std::snprintf(line, sizeof line, "%s\n%s", Msg(MUndoReadOnly), Msg(WhyReadOnly(b)));
    ReportTableLine(b, line);
    return kCommandNothing;
  }
  if (b.journal == nullptr || (b.journal->unavailable && b.journal->stepCount == 0)) {
    ReportTableMessage(b, MUndoNoJournal);
    return kCommandNothing;
  }
  UndoReport report;
  const int code = UndoLast(*b.journal, redo, UndoQuestions{&b, AskConflict}, &report);
  switch (code) {
    case kUndoNothing: ReportTableMessage(b, redo ? MRedoNothing : MUndoNothing); return kCommandNothing;
    case kUndoMemoMoved: ReportTableMessage(b, MUndoMemoMoved); return kCommandNothing;
    case kUndoNoJournal: ReportTableMessage(b, MUndoNoJournal); return kCommandNothing;
    case kUndoRecordsGone: ReportTableMessage(b, MUndoRecordsGone); return kCommandNothing;
    case kUndoFailed: ReportTableMessage(b, MUndoFailed); break;
    default: ShowNotes(b, redo, report); break;
  }
  return kCommandChanged;
}
