// The typed line aligned with the shown one: the common start and end first,
// then, only when the changed middle of the shown line holds characters the
// screen could not show, the longest common subsequence of the two middles
// (a table of at most 511 x 511 counts from the run heap, for the rare line
// edited in several places around such a character).
#include "screen/typed_text.h"

#include <cstdio>
#include <cstring>

#include "screen/code_tables.h"
#include "shell/host_calls.h"
#include "shell/messages.h"
#include "shell/report_error.h"

namespace {

constexpr int kLongest = 1040;  // characters of a line looked at

struct ShownLine {
  char shown[kLongest];
  uint16_t start[kLongest + 1];  // where each character's bytes begin in stored
  bool showable[kLongest];
  int count;
};

void ShowLine(const Browser& b, const char* stored, ShownLine* line) {
  int n = 0;
  size_t at = 0;
  while (stored[at] != 0 && n < kLongest - 1) {
    const ShownChar c = ShowTableChar(b, stored + at);
    line->start[n] = static_cast<uint16_t>(at);
    line->shown[n] = c.shown;
    line->showable[n] = c.showable;
    at += c.length;
    ++n;
  }
  line->start[n] = static_cast<uint16_t>(at);
  line->count = n;
}

// Aligns shown[from, to) with typed[tFrom, tTo) by their longest common
// subsequence, noting the kept characters in matched. False when the table
// cannot be had.
bool AlignMiddle(const ShownLine& line, const char* typed, int from, int to, int tFrom, int tTo, int16_t* matched) {
  const int rows = to - from + 1, columns = tTo - tFrom + 1;
  auto* length = static_cast<uint16_t*>(RunAlloc(sizeof(uint16_t) * static_cast<size_t>(rows) * columns));
  if (!length) return false;
  const auto at = [&](int i, int j) -> uint16_t& { return length[static_cast<size_t>(i) * columns + j]; };
  for (int i = rows - 2; i >= 0; --i)
    for (int j = columns - 2; j >= 0; --j)
      at(i, j) = line.shown[from + i] == typed[tFrom + j] ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                                                           : (at(i + 1, j) > at(i, j + 1) ? at(i + 1, j) : at(i, j + 1));
  for (int i = 0, j = 0; i < rows - 1 && j < columns - 1;) {
    if (line.shown[from + i] == typed[tFrom + j] && at(i, j) == at(i + 1, j + 1) + 1) {
      matched[tFrom + j] = static_cast<int16_t>(from + i);
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  RunFree(length);
  return true;
}

}  // namespace

TypedText TakeTypedText(const Browser& b, const char* stored, const char* typed, char* out, size_t capacity) {
  TypedText result{kTypedDone, {}};
  auto* line = static_cast<ShownLine*>(RunAlloc(sizeof(ShownLine)));
  auto* matched = static_cast<int16_t*>(RunAlloc(sizeof(int16_t) * kLongest));
  if (!line || !matched) {
    RunFree(line);
    RunFree(matched);
    result.code = kTypedNoMemory;
    return result;
  }
  const bool converted = (b.flags & TableCodePage) != 0;
  if (converted) ShowLine(b, stored, line);
  const int n = converted ? line->count : 0;
  const int m = static_cast<int>(strnlen(typed, kLongest - 1));
  for (int j = 0; j < m; ++j) matched[j] = -1;
  int p = 0;
  while (p < n && p < m && line->shown[p] == typed[p]) {
    matched[p] = static_cast<int16_t>(p);
    ++p;
  }
  int q = 0;
  while (q < n - p && q < m - p && line->shown[n - 1 - q] == typed[m - 1 - q]) {
    matched[m - 1 - q] = static_cast<int16_t>(n - 1 - q);
    ++q;
  }
  bool hidden = false;  // a character the screen could not show in the changed middle
  for (int i = p; i < n - q; ++i) hidden |= !line->showable[i];
  if (hidden && p < m - q && !AlignMiddle(*line, typed, p, n - q, p, m - q, matched)) result.code = kTypedNoMemory;

  size_t used = 0, lacking = 0;
  for (int j = 0; j < m && result.code == kTypedDone; ++j) {
    char bytes[4];
    const char* from = bytes;
    size_t length;
    if (matched[j] >= 0) {
      from = stored + line->start[matched[j]];
      length = line->start[matched[j] + 1] - line->start[matched[j]];
    } else {
      length = static_cast<size_t>(StoreScreenChar(b, typed[j], bytes));
      if (length == 0) {
        if (lacking + 1 < sizeof result.lacking && !std::memchr(result.lacking, typed[j], lacking))
          result.lacking[lacking++] = typed[j];
        continue;
      }
    }
    if (used + length >= capacity) {
      result.code = kTypedTooLong;
      break;
    }
    std::memcpy(out + used, from, length);
    used += length;
  }
  if (result.code == kTypedDone && lacking > 0) result.code = kTypedLacking;
  if (capacity > 0) out[used < capacity ? used : capacity - 1] = 0;
  RunFree(line);
  RunFree(matched);
  return result;
}

void LackingNotice(const Browser& b, const char* subject, const char* characters) {
  char page[24], refusal[160];
  CodePageName(ViewCodePage(b), page, sizeof page);
  std::snprintf(refusal, sizeof refusal, Msg(MCharsLacking), page, characters);
  ReportRefusal(refusal, subject);
}

bool TypedTextFits(const Browser& b, const char* typed, const char* subject) {
  char lacking[16] = {};
  size_t count = 0;
  for (const char* c = typed; *c; ++c) {
    char bytes[4];
    if (StoreScreenChar(b, *c, bytes) == 0 && count + 1 < sizeof lacking && !std::memchr(lacking, *c, count))
      lacking[count++] = *c;
  }
  if (count == 0) return true;
  LackingNotice(b, subject, lacking);
  return false;
}
