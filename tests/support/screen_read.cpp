// Screen reading helpers.
#include "screen_read.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

constexpr uint8_t kCursorRow = 0x30, kMarkedCursorRow = 0x3E, kMarkedRow = 0x1E;
constexpr uint8_t kCursorCell = 0x4B, kMarkedCursorCell = 0x4E;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int Before(const std::string& word) { return std::atoi(word.substr(0, word.find('/')).c_str()); }

}  // namespace

int CursorRecordOf(const ScriptScreen& s) {
  const auto words = Words(TitleLine(s));
  return words.empty() ? -1 : Before(words.back());
}

int FieldOf(const ScriptScreen& s) {
  const auto words = Words(TitleLine(s));
  return words.size() < 2 ? -1 : Before(words[words.size() - 2]);
}

int CursorRowOf(const ScriptScreen& s) {
  for (int row = 0; row + 3 < s.height; ++row) {
    const uint8_t a = ScreenAttr(s, 0, row + 2);
    if (a == kCursorRow || a == kMarkedCursorRow) return row;
  }
  return -1;
}

int RowNumber(const ScriptScreen& s, int row) { return std::atoi(GridLine(s, row).c_str()); }

bool RowMarked(const ScriptScreen& s, int row) {
  const uint8_t a = ScreenAttr(s, 0, row + 2);
  return a == kMarkedRow || a == kMarkedCursorRow;
}

long NumberOnLineOf(const ScriptScreen& s, const std::string& text) {
  int x = 0, y = 0;
  if (!ScreenFind(s, text, &x, &y)) return -1;
  const std::string line = ScreenLine(s, y);
  const size_t digit = line.find_first_of("0123456789");
  return digit == std::string::npos ? -1 : std::strtol(line.c_str() + digit, nullptr, 10);
}

int FilledRows(const ScriptScreen& s) {
  int rows = 0;
  while (rows + 3 < s.height && !GridLine(s, rows).empty()) ++rows;
  return rows;
}

int CurrentCellX(const ScriptScreen& s) {
  const int row = CursorRowOf(s);
  if (row < 0) return -1;
  for (int x = 0; x < s.width; ++x) {
    const uint8_t a = ScreenAttr(s, x, row + 2);
    if (a == kCursorCell || a == kMarkedCursorCell) return x;
  }
  return -1;
}

bool HasText(const ScriptScreen& s, const std::string& needle) {
  return ScreenText(s).find(needle) != std::string::npos;
}
