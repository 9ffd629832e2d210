// The memo check's report box.
#include "transfer/memo_check_report.h"

#include <cstdio>
#include <cstring>

#include "engine/memo_check.h"
#include "screen/progress_meter.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "shell/report_text.h"

namespace {

// A uint64_t has at most 20 digits, so 24 bytes always hold the number and its terminator.
void Number(uint64_t value, char (&out)[24]) { std::snprintf(out, sizeof out, "%llu", static_cast<unsigned long long>(value)); }

// Indexed by fault code: the order must follow the codes from kMemoOutside to kMemoShared.
constexpr int kFaultMessages[] = {0, MCheckOutside, MCheckInHeader, MCheckDamaged, MCheckShared};

}  // namespace

void ShowMemoCheck(Browser& b) {
  const JobProgress progress = ScreenJobProgress(b);
  MemoCheck check;
  const int code = CheckMemos(b.table, &progress, &check);
  // Only these two codes end without a report; any other goes on to show the counts in check.
  if (code == kMemoCheckNoFile) {
    ReportTableMessage(b, MCheckNoMemo);
    return;
  }
  if (code == kMemoCheckNoMemory) {
    ReportError(b, kErrMemory);
    return;
  }
  ReportText report;
  BeginReport(report, b, Msg(MCheckTitle));
  if (code == kMemoCheckReadFailed) AddReportLine(report, "%s", Msg(MCheckFailed));
  char n[24], m[24];
  Number(check.references, n);
  AddReportLine(report, "%-32s %10s", Msg(MCheckReferences), n);
  // Set by any nonzero fault count, it withholds the line that calls the memos sound.
  bool faults = false;
  for (int fault = kMemoOutside; fault <= kMemoShared; ++fault) {
    Number(check.faults[fault], n);
    AddReportLine(report, "%-32s %10s", Msg(kFaultMessages[fault]), n);
    faults = faults || check.faults[fault] != 0;
  }
  Number(check.freeBlocks, n);
  Number(check.freeBytes, m);
  AddReportLine(report, Msg(MCheckFree), n, m);
  // A read failure or any other early end also withholds this line, even with no fault counted.
  if (!faults && code == kMemoCheckDone) AddReportLine(report, "%s", Msg(MCheckSound));
  for (int i = 0; i < check.findingCount; ++i) {
    const MemoFinding& f = check.findings[i];
    // sizeof does not evaluate f.field, so a null field is harmless here and leaves the name
    // empty; the extra zero byte terminates a name that fills its array.
    char name[sizeof f.field->name + 1] = {};
    if (f.field) std::memcpy(name, f.field->name, sizeof f.field->name);
    std::snprintf(n, sizeof n, "%lld", static_cast<long long>(f.block));
    AddReportLine(report, Msg(MCheckFinding), static_cast<unsigned>(f.record), name, n, Msg(kFaultMessages[f.fault]));
  }
  ShowReport(report, "Functions");
}
