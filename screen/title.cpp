// The title line. Positions come from the frame: the record position takes
// the right end, the field position sits before it, the indicator fills the
// middle. A piece that does not fit the console is cut or left out; the
// indicator is built in a buffer large enough for two full conditions.
#include "screen/title.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "screen/code_tables.h"
#include "screen/columns.h"
#include "screen/screen_buffer.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

// The shortest indicator: "A!<>" without a search text.
constexpr int kIndicatorMin = 4;

// A text field of the stored areas, which need not hold a terminator.
std::string_view Bounded(const char* text) { return {text, strnlen(text, kTextMax)}; }

// Appends "(title operator text)" for one condition.
void AppendCondition(Browser& b, int which, char* out, size_t size) {
  const ColumnDesc* column = FindColumn(b, b.condition.conditionField[which]);
  char title[kColumnTitleMax + 1] = "";
  if (column) std::snprintf(title, sizeof title, "%s", column->title);
  const std::string_view value = Bounded(b.condition.conditionText[which]);
  const size_t used = std::strlen(out);
  std::snprintf(out + used, size - used, "(%s%s %.*s)", title,
                OperatorText(b.condition.conditionOperator[which]),
                static_cast<int>(value.size()), value.data());
}

// Appends one piece of the marks after the path, a blank before all but the
// first.
void AppendMark(char* mark, size_t size, const char* piece) {
  const size_t used = std::strlen(mark);
  std::snprintf(mark + used, size - used, "%s%s", used ? " " : "", piece);
}

void BuildIndicator(Browser& b, char* out, size_t size) {
  out[0] = 0;
  if (b.flags & ConditionSearch) {
    AppendCondition(b, 0, out, size);
    if (b.condition.combinator != 0) {
      const size_t used = std::strlen(out);
      std::snprintf(out + used, size - used, "%s ", CombinatorText(b.condition.combinator));
      AppendCondition(b, 1, out, size);
    }
    return;
  }
  PrepareSearchKey(b);
  const std::string_view text = Bounded(b.search.searchText);
  std::snprintf(out, size, "%c%c<%.*s>", (b.flags & SearchCaseSensitive) ? 'a' : 'A',
                (b.flags & SearchAllColumns) ? 0x13 : '!', static_cast<int>(text.size()), text.data());
}

void DrawIndicator(Browser& b) {
  const int width = b.middleWidth;
  if (width <= 0) return;
  FillBlanks(b, b.middleX, 0, width, 1);
  char text[1200];
  BuildIndicator(b, text, sizeof text);
  int length = static_cast<int>(std::strlen(text));
  if (length > width) {
    length = width;
    for (int i = length - (width < 3 ? width : 3); i < length; ++i) text[i] = '.';
    text[length] = 0;
  }
  PutText(b, text, b.middleX + (width - length) / 2, 0, kColIndicator, 0);
}

void PutNumber(Browser& b, uint32_t value, int width, int x, int colour) {
  char text[16];  // a u32 takes at most 10 digits; title widths stay below 16
  const int shown = width < 0 ? 0 : (width > 15 ? 15 : width);
  std::snprintf(text, sizeof text, "%*u", shown, value);
  PutText(b, text, x, 0, colour, width);
}

// The table's path as the title shows it in at most `room` cells: whole when
// it fits, else its end after "...", starting at a folder separator when the
// end holds one (".../folder/name.dbf"), so the name itself stays in view.
std::string_view ShownPath(std::string_view path, int room, char* out, size_t size) {
  if (room <= 0) return {};
  if (path.size() <= static_cast<size_t>(room)) return path;
  if (room <= 3) return path.substr(path.size() - static_cast<size_t>(room));
  std::string_view end = path.substr(path.size() - static_cast<size_t>(room - 3));
  const size_t separator = end.find_first_of("/\\");
  if (separator != std::string_view::npos && separator > 0) end.remove_prefix(separator);
  const int length = std::snprintf(out, size, "...%.*s", static_cast<int>(end.size()), end.data());
  return {out, static_cast<size_t>(length < 0 ? 0 : length)};
}

void DrawFrame(Browser& b) {
  const int w = b.screenWidth;
  FillBlanks(b, 0, 0, w, 1);
  SetRowAttributes(b, 0, w, 1, ColourOf(b, kColTitle));

  char text[32];
  std::snprintf(text, sizeof text, "1/%u", RecordCount(b));
  const int r = RecordNumberWidth(RecordCount(b));
  b.recNumWidth = static_cast<uint16_t>(r);
  const int recNumX = w - 2 * r - 1;
  b.recNumX = static_cast<uint16_t>(recNumX);
  PutText(b, text, recNumX + r - 1, 0, kColRecordPos, 0);

  const int fieldText = std::snprintf(text, sizeof text, "1/%u", b.table.fieldCount);
  const int f = fieldText - 2;
  b.fieldNumWidth = static_cast<int16_t>(f);
  const int fieldNumX = recNumX - 2 * f - 1;
  b.fieldNumX = static_cast<uint16_t>(fieldNumX);
  PutText(b, text, fieldNumX + f - 1, 0, kColFieldPos, 0);

  // The path gets what the code label, the counters and a bare indicator
  // leave of the line: a long one is shortened from the left, so the pieces
  // right of it keep their places.
  // A standard table says so between its path and the code label, and so
  // does a table that opened for reading only where writing was asked, and
  // so does the code page the table names.
  const bool kept = b.table.readOnlyWhy != kWritable && b.table.readOnlyWhy != kReadOnlyAsked;
  char mark[64] = "";
  if (b.table.layout == kLayoutStandard) AppendMark(mark, sizeof mark, Msg(MTitleStandard));
  if (kept) AppendMark(mark, sizeof mark, Msg(MTitleReadOnly));
  if (b.tableCodePage != 0) {
    char page[24];
    CodePageName(b.tableCodePage, page, sizeof page);
    AppendMark(mark, sizeof mark, page);
  }
  const int markRoom = *mark ? static_cast<int>(std::strlen(mark)) + 1 : 0;
  char shortened[kPathMax + 4];
  const int room = fieldNumX - f - r - kIndicatorMin - 7 - markRoom;
  // A name's characters the screen lacks show as '?' (the path keeps them).
  char path[kPathMax];
  PlatShownName(b.fileName, path, sizeof path);
  const std::string_view name = ShownPath(Bounded(path), room, shortened, sizeof shortened);
  PutText(b, name, 1, 0, kNoColour, 0);
  if (*mark) PutText(b, mark, static_cast<int>(name.size()) + 2, 0, kNoColour, 0);
  b.codeLabelX = static_cast<uint16_t>(name.size() + 2 + markRoom);
  DrawCodeLabel(b);

  const int middleX = b.codeLabelX + 4 + f + r;
  b.middleX = static_cast<uint16_t>(middleX);
  b.middleWidth = static_cast<int16_t>(fieldNumX - middleX - 1);
}

// Positions are kept in unsigned fields; one that does not fit the console
// (a negative value) is left out rather than written at a wrapped place.
bool Fits(int x) { return x >= 0 && x < 0x8000; }

void DrawPiece(Browser& b, int piece) {
  const int r = b.recNumWidth;
  const int f = b.fieldNumWidth;
  switch (piece) {
    case kTitleRecord:
      if (Fits(b.recNumX)) PutNumber(b, b.rowMap[b.cursorRow], r, b.recNumX, kColRecordPos);
      break;
    case kTitleField:
      if (Fits(b.fieldNumX) && b.currentColumn)
        PutNumber(b, static_cast<uint32_t>(b.currentColumn->fieldIndex + 1), f, b.fieldNumX, kColFieldPos);
      break;
    case kTitleMarked:
      FillBlanks(b, b.codeLabelX + 3, 0, r, 1);
      if (b.markedCount != 0) PutNumber(b, b.markedCount, r, b.codeLabelX + 3, kColMarkedCount);
      break;
    case kTitleHidden:
      FillBlanks(b, b.codeLabelX + 3 + r, 0, f, 1);
      if (b.hiddenCount != 0) PutNumber(b, b.hiddenCount, f, b.codeLabelX + 3 + r, kColHiddenCount);
      break;
    case kTitleIndicator:
      DrawIndicator(b);
      break;
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "%u", RecordCount(b));
      PutText(b, text, b.screenWidth - r, 0, kColRecordPos, 0);
      break;
    }
  }
}

}  // namespace

void PrepareSearchKey(Browser& b) {
  const std::string_view text = Bounded(b.search.searchText);
  char* key = b.search.searchKey;
  std::memcpy(key, text.data(), text.size());
  key[text.size() < kTextMax ? text.size() : kTextMax - 1] = 0;
  if (b.flags & TableCodePage) FromDisplay(b, key, kTextMax);
  uint8_t fold[256];
  BuildUpperFold(b, fold);
  for (char* c = key; *c; ++c) *c = static_cast<char>(fold[static_cast<uint8_t>(*c)]);
}

int RecordNumberWidth(uint32_t recordCount) {
  char digits[16];
  return std::snprintf(digits, sizeof digits, "%u", recordCount) + 1;
}

void DrawCodeLabel(Browser& b) {
  const bool tableCodePage = (b.flags & TableCodePage) != 0;
  PutText(b, tableCodePage ? codeLabel + 1 : "Dos", b.codeLabelX, 0, kColCodeLabel, 3);
  PutText(b, tableCodePage ? " Dos" : codeLabel, KeyLabelX(8), b.bottomRow, kNoColour, kKeyLabelWidth);
}

void DrawTitle(Browser& b, int part) {
  if (part <= kTitleFrame) {
    DrawFrame(b);
    if (part == kTitleFrame) return;
  }
  for (int piece = kTitleRecord; piece <= kTitleCount; ++piece)
    if (part < 0 || part == piece || (piece == kTitleCount && part > kTitleCount)) DrawPiece(b, piece);
}
