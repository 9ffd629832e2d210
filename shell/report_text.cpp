// Report box text, bounded per line and in total.
#include "shell/report_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

// Cells a message box needs around its longest line.
constexpr int kBoxFrame = 12;
// The longest line ever built before it is cut: two texts of 255 characters
// with a column title and an operator fit.
constexpr size_t kLineSize = 1024;

void Append(ReportText& r, const char* text, size_t length) {
  const size_t room = kReportTextSize - 1 - r.used;
  if (length > room) length = room;
  std::memcpy(r.text + r.used, text, length);
  r.used += length;
  r.text[r.used] = 0;
}

}  // namespace

void BeginReport(ReportText& r, const Browser& b, const char* title) {
  r.used = 0;
  r.lines = 0;
  r.text[0] = 0;
  const int limit = b.screenWidth - kBoxFrame;
  r.lineLimit = limit > 3 ? limit : 3;
  AddReportLine(r, "%s", title);
}

void AddReportLine(ReportText& r, const char* format, ...) {
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  size_t length = written < 0 ? 0 : std::strlen(line);
  const size_t limit = static_cast<size_t>(r.lineLimit);
  if (length > limit) {
    length = limit;
    std::memcpy(line + limit - 3, "...", 3);
  }
  if (r.lines++ != 0) Append(r, "\n", 1);
  Append(r, line, length);
}

namespace {

// The separator, the buttons and the box; answers the button chosen.
int ShowWithButtons(ReportText& r, const int* buttons, int count, uint32_t flags, const char* helpTopic) {
  AddReportLine(r, "\x01");
  for (int i = 0; i < count; ++i) AddReportLine(r, "%s", Msg(buttons[i]));
  const char* items = r.text;
  return hostInfo.Message(hostInfo.ModuleNumber, FMSG_ALLINONE | flags, helpTopic,
                          reinterpret_cast<const char* const*>(items), 0, count);
}

}  // namespace

void ShowReport(ReportText& r, const char* helpTopic) {
  const int ok[] = {MOk};
  ShowWithButtons(r, ok, 1, 0, helpTopic);
}

int AskReport(ReportText& r, int first, int second, const char* helpTopic, bool warning) {
  const int buttons[] = {first, second};
  return ShowWithButtons(r, buttons, 2, warning ? uint32_t{FMSG_WARNING} : 0u, helpTopic);
}
