// Column totals (F6) on the browse screen: the totals job (totals_job.h) over
// the shown columns of a number form (N, F, I, Y, B holding a double; a
// dBase B is a block reference and no number) and the marked records (deleted
// ones included), run with the progress meter and Esc, its sums shown in a
// host menu, one line per column. The keys pressed while the job ran are
// dropped before the menu opens, so that none of them closes it unseen. A sum
// that overflowed shows an overflow text instead of a wrapped number. Every
// total is formatted into its 21 cells: a text the field's rule makes longer
// (huge doubles, many decimals) falls back to 14 significant digits, which
// always fit.
#include "transfer/totals.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/field_values.h"
#include "engine/number_text.h"
#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/mark_set.h"
#include "screen/progress_meter.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"
#include "transfer/totals_job.h"

namespace {

constexpr int kTotalWidth = 21;
constexpr int kGeneralDigits = 14;  // %g precision of a B total with 0 decimals
constexpr int kMaxGeneralDigits = 15;
constexpr int kMaxFixedDecimals = 20;

int Clamp(int value, int high) { return value < high ? value : high; }

// The text of a total at most kTotalWidth characters long, right-aligned.
void FormatTotal(const ColumnSum& c, char out[kTotalWidth + 1]) {
  const FieldDesc& f = *c.field;
  char text[96];
  double value = 0;      // the total as a number, for the short form
  bool shortForm = false;
  if (c.overflow) {
    std::snprintf(text, sizeof text, "%*s", kTotalWidth, Msg(MTotalOverflow));
  } else if (f.form == kFormDouble || f.form == kFormDoubleTime) {
    const int digits = f.decimals == 0 ? kGeneralDigits : Clamp(f.decimals, kMaxGeneralDigits);
    std::snprintf(text, sizeof text, "%*.*g", kTotalWidth, digits, c.total.real);
    value = c.total.real;
  } else if (TotalIsReal(f)) {
    std::snprintf(text, sizeof text, "%*.*f", kTotalWidth, Clamp(f.decimals, kMaxFixedDecimals), c.total.real);
    value = c.total.real;
  } else {
    // Binary integers (I, the system's N of length 8) carry no decimals,
    // Y four.
    const bool binary = f.form == kFormInt32 || f.form == kFormInt64;
    const uint8_t decimals = f.form == kFormCurrency ? 4 : binary ? 0 : f.decimals;
    value = static_cast<double>(c.total.integer) * std::pow(10.0, -static_cast<double>(decimals));
    char scaled[kScaledTextSize];
    shortForm = decimals > kMaxFixedDecimals;
    if (!shortForm) std::snprintf(text, sizeof text, "%s", FormatScaledNumber(scaled, kTotalWidth, c.total.integer, decimals));
  }
  if (!c.overflow && (shortForm || std::strlen(text) > kTotalWidth))
    std::snprintf(text, sizeof text, "%*.*g", kTotalWidth, kGeneralDigits, value);
  std::snprintf(out, kTotalWidth + 1, "%s", text);
}

void ShowTotals(Browser& b, const ColumnDesc* const* columns, const ColumnSum* sums, int count, int titleWidth) {
  auto* items = static_cast<FarMenuItem*>(RunAlloc(sizeof(FarMenuItem) * count));
  if (!items) {
    ReportError(b, kErrMemory);
    return;
  }
  for (int i = 0; i < count; ++i) {
    char title[sizeof columns[i]->title];
    std::memcpy(title, columns[i]->title, sizeof title);
    title[sizeof title - 1] = 0;
    if (b.flags & TableCodePage) ToDisplay(b, title);
    char total[kTotalWidth + 1];
    FormatTotal(sums[i], total);
    std::snprintf(items[i].Text, sizeof items[i].Text, "%-*s%s", titleWidth, title, total);
  }
  items[0].Selected = 1;
  hostInfo.Menu(hostInfo.ModuleNumber, -1, -1, b.bottomRow - 6, FMENU_WRAPMODE, Msg(MTotalsTitle), nullptr,
                "Functions", nullptr, nullptr, items, count);
  RunFree(items);
}

}  // namespace

CommandResult ColumnTotals(Browser& b) {
  if (b.markedCount == 0) {
    ReportError(b, kErrNoMarks);
    return kCommandNothing;
  }
  int count = 0;
  int titleWidth = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
    const FieldDesc* f = FieldAt(b.table, static_cast<uint32_t>(c->fieldIndex));
    if (!f || !IsNumberForm(f->form)) continue;
    ++count;
    const int length = static_cast<int>(strnlen(c->title, sizeof c->title));
    if (length > titleWidth) titleWidth = length;
  }
  if (count == 0) {
    ReportError(b, kErrNoNumeric);
    return kCommandNothing;
  }
  // The job's sums, the columns and their field numbers in one block.
  auto* sums = static_cast<ColumnSum*>(RunAlloc((sizeof(ColumnSum) + sizeof(ColumnDesc*) + sizeof(int16_t)) * count));
  if (!sums) {
    ReportError(b, kErrMemory);
    return kCommandNothing;
  }
  auto* columns = reinterpret_cast<const ColumnDesc**>(sums + count);
  auto* fields = reinterpret_cast<int16_t*>(columns + count);
  int i = 0;
  for (const ColumnDesc* c = ShownHead(b); c; c = c->next) {
    const FieldDesc* f = FieldAt(b.table, static_cast<uint32_t>(c->fieldIndex));
    if (!f || !IsNumberForm(f->form)) continue;
    columns[i] = c;
    fields[i++] = c->fieldIndex;
  }
  const TotalsJob job{fields, static_cast<uint32_t>(count), MarkedSelection(b)};
  const JobProgress progress = ScreenJobProgress(b);
  const JobOutcome outcome = RunTotals(b.table, job, &progress, sums);
  DropQueuedInput();
  if (outcome.code == kJobDone) ShowTotals(b, columns, sums, count, titleWidth);
  else if (outcome.code == kJobFailed) ReportError(b, outcome.error);
  RunFree(sums);
  // The meter stood on the key bar.
  return kCommandChanged;
}
