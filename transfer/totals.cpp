// Column totals (F6) on the browse screen: the totals job (totals_job.h) over
// the shown columns of a totalled form (N, F, I, Y, a Visual FoxPro B
// double; not a B date-time, nor a dBase B, a block reference) and the
// marked records (deleted ones included), run with the progress meter and
// Esc. Each column shows its sum on the line of its title, then the count of
// values summed, the least, the greatest and the average. Integers are
// summed exactly and printed in full, in the field's decimals (the average
// with two more); a double follows the field's rule, falling back to 14
// significant digits where that text would pass 21 cells. The figures share
// one right-aligned column at least 21 cells wide. The keys pressed while
// the job ran are dropped before the box opens, so that none of them closes
// it unseen.
#include "transfer/totals.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/field_values.h"
#include "engine/wide_integer.h"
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
constexpr int kAverageDecimals = 2;  // more than the field's
constexpr int kLines = 5;            // sum, count, least, greatest, average
constexpr int kTextSize = kWideTextSize;

int Clamp(int value, int high) { return value < high ? value : high; }

// A double by the field's rule, in at most kTotalWidth characters.
void RealText(const FieldDesc& f, double value, char* out) {
  if (f.form == kFormDouble) {
    const int digits = f.decimals == 0 ? kGeneralDigits : Clamp(f.decimals, kMaxGeneralDigits);
    std::snprintf(out, kTextSize, "%.*g", digits, value);
  } else {
    std::snprintf(out, kTextSize, "%.*f", Clamp(f.decimals, kMaxFixedDecimals), value);
  }
  if (std::strlen(out) > kTotalWidth) std::snprintf(out, kTextSize, "%.*g", kGeneralDigits, value);
}

// The average of the integers in the field's units, with two more decimals.
void AverageText(const ColumnSum& c, char* out) {
  const bool negative = WideIsNegative(c.sum);
  WideInt scaled = negative ? WideNegate(c.sum) : c.sum;
  for (int i = 0; i < kAverageDecimals; ++i) WideTimesTenPlus(&scaled, 0);
  if (negative) scaled = WideNegate(scaled);
  WideText(WideDivideRounded(scaled, static_cast<uint32_t>(c.count)), static_cast<uint8_t>(c.decimals + kAverageDecimals),
           out);
}

// The five figures of a column; empty where there is nothing to show.
void Figures(const ColumnSum& c, char out[kLines][kTextSize]) {
  for (int i = 0; i < kLines; ++i) out[i][0] = '\0';
  if (c.overflow) {
    std::snprintf(out[0], kTextSize, "%s", Msg(MTotalOverflow));
    return;
  }
  std::snprintf(out[1], kTextSize, "%lu", static_cast<unsigned long>(c.count));  // at most the record count
  if (c.count == 0) {
    if (c.real) RealText(*c.field, 0, out[0]);
    else WideText(WideInt{}, c.decimals, out[0]);
    return;
  }
  if (c.real) {
    RealText(*c.field, c.realSum, out[0]);
    RealText(*c.field, c.realLeast, out[2]);
    RealText(*c.field, c.realGreatest, out[3]);
    RealText(*c.field, c.realSum / static_cast<double>(c.count), out[4]);
    return;
  }
  WideText(c.sum, c.decimals, out[0]);
  WideText(c.least, c.decimals, out[2]);
  WideText(c.greatest, c.decimals, out[3]);
  AverageText(c, out[4]);
}

void ShowTotals(Browser& b, const ColumnDesc* const* columns, const ColumnSum* sums, int count, int titleWidth) {
  const int lines = count * (kLines + 1) - 1;
  auto* items = static_cast<FarMenuItem*>(RunAlloc(sizeof(FarMenuItem) * lines));
  auto* figures = static_cast<char(*)[kLines][kTextSize]>(RunAlloc(sizeof(char[kLines][kTextSize]) * count));
  if (!items || !figures) {
    RunFree(items);
    RunFree(figures);
    ReportError(b, kErrMemory);
    return;
  }
  static constexpr int kLabels[kLines] = {-1, MTotalsCount, MTotalsMinimum, MTotalsMaximum, MTotalsAverage};
  int labelWidth = titleWidth, width = kTotalWidth;
  for (int i = 0; i < count; ++i) {
    Figures(sums[i], figures[i]);
    for (int k = 0; k < kLines; ++k) {
      // A blank always stands between a label and its figure.
      const int length = static_cast<int>(std::strlen(figures[i][k])) + 1;
      if (length > width) width = length;
      if (kLabels[k] >= 0 && static_cast<int>(std::strlen(Msg(kLabels[k]))) + 2 > labelWidth)
        labelWidth = static_cast<int>(std::strlen(Msg(kLabels[k]))) + 2;
    }
  }
  int line = 0;
  for (int i = 0; i < count; ++i) {
    if (i > 0) items[line++].Separator = 1;
    char title[sizeof columns[i]->title];
    std::memcpy(title, columns[i]->title, sizeof title);
    title[sizeof title - 1] = 0;
    if (b.flags & TableCodePage) ToDisplay(b, title);
    for (int k = 0; k < kLines; ++k) {
      char label[kColumnTitleMax + 8];
      if (kLabels[k] < 0) std::snprintf(label, sizeof label, "%s", title);
      else std::snprintf(label, sizeof label, "  %s", Msg(kLabels[k]));
      std::snprintf(items[line++].Text, sizeof items[0].Text, "%-*s%*s", labelWidth, label, width, figures[i][k]);
    }
  }
  items[0].Selected = 1;
  hostInfo.Menu(hostInfo.ModuleNumber, -1, -1, b.bottomRow - 6, FMENU_WRAPMODE, Msg(MTotalsTitle), nullptr,
                "Functions", nullptr, nullptr, items, lines);
  RunFree(figures);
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
    if (!f || !IsTotalledForm(f->form)) continue;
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
    if (!f || !IsTotalledForm(f->form)) continue;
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
