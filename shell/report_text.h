// The text of a report box (the search report, the replace count, a
// question with two buttons): lines
// added one at a time, each cut with "..." to the width the console leaves
// inside a box, the whole held in a fixed buffer that no line can overrun;
// then the separator, the one button and the host's Message.
#pragma once

#include <cstddef>

#include "shell/browser.h"

inline constexpr size_t kReportTextSize = 2048;

struct ReportText {
  char text[kReportTextSize];
  size_t used;
  int lines;      // lines added so far
  int lineLimit;  // characters a line may have
};

// An empty report whose first line is title (the box's title).
void BeginReport(ReportText& r, const Browser& b, const char* title);
// One line from a printf format, cut to the line limit.
void AddReportLine(ReportText& r, const char* format, ...);
// The separator line, message 14 as the button, and the box itself
// (FMSG_ALLINONE, the help topic given).
void ShowReport(ReportText& r, const char* helpTopic);
// The separator line and two buttons (messages first and second) under the
// question: answers 0 or 1 for the button chosen, -1 for Esc. A warning box
// with warning set.
int AskReport(ReportText& r, int first, int second, const char* helpTopic, bool warning = false);
