// Layout and filling of the record editor's pages.
#include "commands/record_pages.h"

#include <cstdio>
#include <cstring>

#include "screen/code_tables.h"
#include "screen/columns.h"
#include "shell/dialog_builder.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr char kBackArrow[] = "\x11\xC4";
constexpr char kForwardArrow[] = "\xC4\x10";

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }

// The column's title as the grid shows it.
void ShownTitle(const Browser& b, const ColumnDesc& c, char* out, size_t size) {
  std::snprintf(out, size, "%s", c.title);
  if (b.flags & TableCodePage) ToDisplay(b, out);
}

void PlaceArrow(FarDialogItem& item, int y, const char* arrow) {
  PlaceItem(item, DI_BUTTON, 0, y);
  item.Flags = DIF_CENTERGROUP;
  SetItemText(item, arrow);
}

// Items and widths of one page of `lines` lines; false when memory runs out.
// The buttons and the title widen the page only as far as the screen allows.
bool LayOutPage(EditPage& p, int lines, bool back, bool forward, int labelWidth, int valueWidth, int screenWidth) {
  const int arrows = (back ? 1 : 0) + (forward ? 1 : 0);
  p.itemCapacity = static_cast<uint16_t>(2 * lines + 4 + arrows);
  p.items = static_cast<FarDialogItem*>(RunAlloc(sizeof(FarDialogItem) * p.itemCapacity));
  if (!p.items) return false;
  const int buttons = static_cast<int>(std::strlen(Msg(MSave)) + std::strlen(Msg(MAppend))) + 14 + 8 * arrows;
  int inner = labelWidth + valueWidth + 1;
  const int need = Max(inner, Min(Max(buttons, static_cast<int>(std::strlen(Msg(MEditTitle))) + 4), screenWidth - 8));
  if (need > inner) {
    labelWidth += (need - inner) / 2;
    valueWidth = need - labelWidth - 1;
    inner = need;
  }
  p.labelWidth = static_cast<uint16_t>(labelWidth);
  p.valueWidth = static_cast<uint16_t>(valueWidth);
  p.dialogWidth = static_cast<uint16_t>(inner + 8);
  PlaceBox(p.items[0], 3, 1, p.dialogWidth - 4, lines + 4, Msg(MEditTitle));
  PlaceRule(p.items[1], lines + 2);
  p.itemCount = 2;
  const int row = lines + 3;
  if (back) {
    p.prevItem = p.itemCount;
    PlaceArrow(p.items[p.itemCount++], row, kBackArrow);
  }
  p.saveItem = p.itemCount;
  PlaceButton(p.items[p.itemCount++], row, MSave, true);
  p.appendItem = p.itemCount;
  PlaceButton(p.items[p.itemCount++], row, MAppend);
  if (forward) {
    p.nextItem = p.itemCount;
    PlaceArrow(p.items[p.itemCount++], row, kForwardArrow);
  }
  p.nextRow = 2;
  return true;
}

// Adds a column's two items; false when the page is full. Answers the value
// item's number through *item.
bool AddLine(EditPage& p, const char* title, const FieldLine& line, uint16_t* item) {
  if (p.itemCount + 2 > p.itemCapacity) return false;
  char label[kColumnTitleMax + 1 + 512];
  std::snprintf(label, sizeof label, "%*.*s", static_cast<int>(p.labelWidth), static_cast<int>(p.labelWidth), title);
  PlaceText(p.items[p.itemCount++], 4, p.nextRow, label);
  const int x = p.labelWidth + 5;
  const int x2 = x + Max(1, Min(p.valueWidth, line.width)) - 1;
  FarDialogItem& value = p.items[p.itemCount];
  if (line.mask) PlaceFixedEdit(value, x, p.nextRow, x2, line.text, line.mask);
  else PlaceEdit(value, x, p.nextRow, x2, line.text);
  if (!line.editable) value.Flags |= DIF_DISABLE;
  *item = p.itemCount++;
  ++p.nextRow;
  return true;
}

// The first editable line of each page has the focus, else its save button.
void PlaceFocus(EditPage& p) {
  const uint16_t firstLabel = (p.nextItem ? p.nextItem : p.appendItem) + 1;
  for (uint16_t i = firstLabel; i + 1 < p.itemCount; i += 2)
    if (!(p.items[i + 1].Flags & DIF_DISABLE)) {
      p.items[i + 1].Focus = 1;
      return;
    }
  p.items[p.saveItem].Focus = 1;
}

}  // namespace

uint16_t PageSplit(const Browser& b, uint32_t n, uint16_t* lines) {
  const int rows = Min(Max(1, b.bottomRow - 6), kPageLinesMax);
  const uint32_t pages = n == 0 ? 1 : (n + rows - 1) / static_cast<uint32_t>(rows);
  if (lines)
    for (uint32_t k = 0; k < pages; ++k) lines[k] = static_cast<uint16_t>(n / pages + (k < n % pages ? 1 : 0));
  return static_cast<uint16_t>(pages);
}

bool BuildRecordPages(Browser& b, RecordPages* rp) {
  *rp = RecordPages{};
  ColumnDesc* head = ShownHead(b);
  int labelWidth = 0, valueWidth = 0;
  FieldLine line;
  char title[kColumnTitleMax + 1];
  for (ColumnDesc* c = head; c; c = c->next) {
    ++rp->columnCount;
    ShownTitle(b, *c, title, sizeof title);
    labelWidth = Max(labelWidth, static_cast<int>(std::strlen(title)));
    SelectField(b, *c);
    TakeFieldLine(b, &line);
    valueWidth = Max(valueWidth, line.width);
  }
  // Values give way first; only a console too narrow for the labels and one
  // cell of value cuts the labels.
  if (labelWidth + valueWidth > b.screenWidth - 13) valueWidth = Max(1, b.screenWidth - 13 - labelWidth);
  if (labelWidth + valueWidth > b.screenWidth - 13) labelWidth = Max(1, b.screenWidth - 13 - valueWidth);

  rp->pageCount = PageSplit(b, rp->columnCount, nullptr);
  rp->pages = static_cast<EditPage*>(RunAlloc(sizeof(EditPage) * rp->pageCount));
  auto* lines = static_cast<uint16_t*>(RunAlloc(sizeof(uint16_t) * rp->pageCount));
  rp->pageOf = static_cast<uint16_t*>(RunAlloc(sizeof(uint16_t) * (rp->columnCount + 1u)));
  rp->itemOf = static_cast<uint16_t*>(RunAlloc(sizeof(uint16_t) * (rp->columnCount + 1u)));
  bool ok = rp->pages && lines && rp->pageOf && rp->itemOf;
  if (ok) PageSplit(b, rp->columnCount, lines);
  for (uint16_t k = 0; ok && k < rp->pageCount; ++k)
    ok = LayOutPage(rp->pages[k], lines[k], k > 0, k + 1 < rp->pageCount, labelWidth, valueWidth, b.screenWidth);
  RunFree(lines);
  if (!ok) {
    FreeRecordPages(rp);
    ReportError(b, kErrMemory);
    return false;
  }

  uint16_t page = 0, index = 0;
  for (ColumnDesc* c = head; c; c = c->next, ++index) {
    ShownTitle(b, *c, title, sizeof title);
    SelectField(b, *c);
    TakeFieldLine(b, &line);
    uint16_t item = 0;
    while (!AddLine(rp->pages[page], title, line, &item) && page + 1 < rp->pageCount) ++page;
    rp->pageOf[index] = page;
    rp->itemOf[index] = item;
    // The view template keeps the low bytes, as the column record has them.
    c->editPage = static_cast<uint8_t>(page);
    c->editItem = static_cast<uint8_t>(item);
  }
  for (uint16_t k = 0; k < rp->pageCount; ++k) PlaceFocus(rp->pages[k]);
  return true;
}

void FreeRecordPages(RecordPages* rp) {
  if (rp->pages)
    for (uint16_t k = 0; k < rp->pageCount; ++k) RunFree(rp->pages[k].items);
  RunFree(rp->pages);
  RunFree(rp->pageOf);
  RunFree(rp->itemOf);
  *rp = RecordPages{};
}
