// Message and InputBox, built as host dialogs: a double box titled by the
// first line, the text lines centred (left-aligned with FMSG_LEFTALIGN),
// a line holding only byte 0x01 drawn as a separator, the buttons in one
// centred row; warning colours with FMSG_WARNING. Message answers the
// button index or -1; InputBox nonzero when confirmed. The plug-in's warning
// boxes are counted (the run's outcome); the host's own notices are not.
// While a batch command runs there is no screen: a message is one line on
// standard error (its text lines joined, without the title and the buttons)
// answered as Esc answers, and an input box is answered as cancelled.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/core/boxes.h"
#include "hosts/core/host_console.h"
#include "hosts/core/dialog.h"
#include "hosts/core/front_end.h"
#include "hosts/core/host_codepages.h"
#include "hosts/core/host_state.h"

namespace {

FarDialogItem MakeItem(int type, int x1, int y1, int x2, int y2, uint32_t flags, std::string_view text) {
  FarDialogItem it{.Type = type, .X1 = x1, .Y1 = y1, .X2 = x2, .Y2 = y2, .Focus = 0,
                   .Selected = 0, .Flags = flags, .DefaultButton = 0, .Data = {}};
  // The explicit length is needed because a string_view may lack a closing zero. Text too long for
  // Data is cut and still terminated.
  std::snprintf(it.Data, sizeof it.Data, "%.*s", static_cast<int>(text.size()), text.data());
  return it;
}

// Carriage returns are dropped, so "a\r\nb" gives two lines. The result has at least one line,
// even for an empty text, and a final line feed adds an empty one.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (*p != '\r') {
      line.push_back(*p);
    }
  }
  lines.push_back(line);
  return lines;
}

// Breaks lines wider than width at blanks (or hard, when a word is wider).
std::vector<std::string> Wrap(const std::vector<std::string>& lines, int width) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    while (static_cast<int>(line.size()) > width) {
      // The search includes index width itself, so a word that fills the width exactly stays
      // whole. "hello world" at width 7 breaks at 5 into "hello" and "world".
      size_t cut = line.rfind(' ', width);
      if (cut == std::string::npos || cut == 0) cut = width;
      out.push_back(line.substr(0, cut));
      // Removes the blank at the break, but nothing after a hard cut, where the next character
      // belongs to the word.
      line.erase(0, cut + (line[cut] == ' ' ? 1 : 0));
    }
    out.push_back(line);
  }
  return out;
}

// "tabulor: line: line": the text lines that say something, each with its
// blanks around it trimmed.
int SayOnStandardError(const std::vector<std::string>& lines) {
  std::string said;
  for (const std::string& line : lines) {
    const size_t first = line.find_first_not_of(" \t\x01");
    if (first == std::string::npos) continue;
    const size_t last = line.find_last_not_of(" \t");
    if (!said.empty()) said += ": ";
    said += OemToUtf8(std::string_view(line).substr(first, last + 1 - first));
  }
  std::fprintf(stderr, "tabulor: %s\n", said.c_str());
  return -1;
}

// HostMessage picks a row by the button-set number less one, so the order is fixed. Null fills the
// unused places and is skipped.
const char* const kStandardButtons[][3] = {
    {"OK", nullptr, nullptr},        {"OK", "Cancel", nullptr},   {"Abort", "Retry", "Ignore"},
    {"Yes", "No", nullptr},          {"Yes", "No", "Cancel"},     {"Retry", "Cancel", nullptr},
};

// Wraps the text, measures the box, builds the items in the order box, lines, buttons, and runs
// them as a dialog. The answer depends on the buttons being last.
int ShowBox(uint32_t flags, const char* helpTopic, const std::string& title,
            std::vector<std::string> lines, const std::vector<std::string>& buttons) {
  const HostConsole& con = Host().console;
  lines = Wrap(lines, std::max(con.width - 10, 10));
  int inner = static_cast<int>(title.size()) + 2;
  for (const std::string& l : lines)
    if (l != "\x01") inner = std::max(inner, static_cast<int>(l.size()));
  // Each button counts its text plus five columns, and starting at -1 takes off the gap after the
  // last: "OK" and "Cancel" need 17.
  int buttonRow = -1;
  for (const std::string& b : buttons) buttonRow += static_cast<int>(b.size()) + 5;
  inner = std::min(std::max(inner, buttonRow), con.width - 10);
  // The ten extra columns hold the margins, the frame and one blank inside each side: the box
  // starts at column 3 and left-aligned text at 5.
  const int width = inner + 10;
  const int rows = static_cast<int>(lines.size()) + (buttons.empty() ? 0 : 1);
  // Three rows give height 7: the box spans rows 1 to 5, the contents rows 2 to 4, and the buttons
  // take row 4.
  const int height = rows + 4;
  std::vector<FarDialogItem> items;
  items.push_back(MakeItem(DI_DOUBLEBOX, 3, 1, width - 4, height - 2, 0, title));
  const bool left = flags & FMSG_LEFTALIGN;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = 2 + static_cast<int>(i);
    if (lines[i] == "\x01")
      items.push_back(MakeItem(DI_TEXT, -1, y, 0, y, DIF_SEPARATOR, ""));
    else
      items.push_back(MakeItem(DI_TEXT, left ? 5 : -1, y, 0, y, 0, lines[i]));
  }
  const int firstButton = static_cast<int>(items.size());
  for (const std::string& b : buttons) {
    FarDialogItem it = MakeItem(DI_BUTTON, 0, height - 3, 0, height - 3, DIF_CENTERGROUP, b);
    // The first button gets both the focus and the default role.
    it.Focus = static_cast<int>(items.size()) == firstButton;
    it.DefaultButton = it.Focus;
    items.push_back(it);
  }
  uint32_t dialogFlags = (flags & FMSG_WARNING) ? uint32_t{FDLG_WARNING} : 0u;
  const int y = (flags & FMSG_DOWN) ? std::max(con.height - height - 2, 0) : -1;
  // With y at -1 the dialog is given its height here, otherwise its bottom row: y 15 and height 8
  // give 22.
  const int y2 = y == -1 ? height : y + height - 1;
  DialogState d;
  if (!DialogPrepare(&d, -1, y, width, y2, helpTopic, items.data(), static_cast<int>(items.size()),
                     dialogFlags, nullptr, 0))
    return -1;
  if (buttons.empty()) {  // nothing to wait for: draw it and leave it on screen
    d.running = true;
    DialogDraw(&d);
    ConPresent();
    return -1;
  }
  const int code = DialogRun(&d);
  // Turns an item index into a button index. With a box and two lines the first button is item 3,
  // so code 4 answers 1; a lower code counts as cancelled.
  return code >= firstButton ? code - firstButton : -1;
}

// Message as the host itself shows it (its own notices too).
int ShowMessage(uint32_t flags, const char* helpTopic, const char* const* items, int count, int buttons) {
  std::vector<std::string> all;
  if (flags & FMSG_ALLINONE) {
    if (!items) return -1;
    all = SplitLines(reinterpret_cast<const char*>(items));
  } else {
    if (!items || count < 1) return -1;
    for (int i = 0; i < count; ++i) all.push_back(items[i] ? items[i] : "");
  }
  std::vector<std::string> buttonTexts;
  const uint32_t set = (flags & FMSG_MB_MASK) >> 16;
  if (set >= 1 && set <= 6) {
    buttons = 0;
    for (const char* b : kStandardButtons[set - 1])
      if (b) buttonTexts.push_back(b);
  }
  buttons = std::clamp(buttons, 0, std::max(static_cast<int>(all.size()) - 1, 0));
  const std::string title = all.empty() ? std::string() : all.front();
  std::vector<std::string> lines(all.begin() + (all.empty() ? 0 : 1), all.end() - buttons);
  buttonTexts.insert(buttonTexts.begin(), all.end() - buttons, all.end());
  if (flags & FMSG_ERRORTYPE) lines.insert(lines.begin(), std::strerror(errno));
  if (Host().batch) return SayOnStandardError(lines);
  return ShowBox(flags, helpTopic, title, lines, buttonTexts);
}

}  // namespace

int HOST_API HostMessage(intptr_t, uint32_t flags, const char* helpTopic, const char* const* items,
                         int count, int buttons) {
  if (flags & FMSG_WARNING) ++Host().pluginWarnings;
  return ShowMessage(flags, helpTopic, items, count, buttons);
}

int HostShowNotice(const char* oemText, bool warning) {
  const char* text = oemText;
  const std::vector<std::string> lines = SplitLines(text);
  const int buttons = lines.size() > 1 ? 1 : 0;
  return ShowMessage(FMSG_ALLINONE | (warning ? uint32_t{FMSG_WARNING} : 0u), nullptr,
                     reinterpret_cast<const char* const*>(text), 0, buttons);
}

int HOST_API HostInputBox(const char* title, const char* prompt, const char* historyName,
                          const char* initialText, char* result, int resultSize,
                          const char* helpTopic, uint32_t flags) {
  if (!result || resultSize <= 0 || Host().batch) return 0;
  const bool buttons = flags & FIB_BUTTONS;
  const int width = 76, height = buttons ? 8 : 6;
  std::vector<FarDialogItem> items;
  items.push_back(MakeItem(DI_DOUBLEBOX, 3, 1, width - 4, height - 2, 0, title ? title : ""));
  items.push_back(MakeItem(DI_TEXT, 5, 2, 0, 2, 0, prompt ? prompt : ""));
  uint32_t editFlags = 0;
  if (historyName && *historyName) {
    editFlags |= DIF_HISTORY;
    if (!(flags & FIB_NOUSELASTHISTORY)) editFlags |= DIF_USELASTHISTORY;
  }
  FarDialogItem edit = MakeItem((flags & FIB_PASSWORD) ? DI_PSWEDIT : DI_EDIT, 5, 3, width - 7, 3,
                                editFlags, initialText ? initialText : "");
  edit.History = historyName;
  edit.Focus = 1;
  edit.DefaultButton = buttons ? 0 : 1;
  items.push_back(edit);
  if (buttons) {
    items.push_back(MakeItem(DI_TEXT, -1, 4, 0, 4, DIF_SEPARATOR, ""));
    FarDialogItem ok = MakeItem(DI_BUTTON, 0, 5, 0, 5, DIF_CENTERGROUP, "OK");
    ok.DefaultButton = 1;
    items.push_back(ok);
    items.push_back(MakeItem(DI_BUTTON, 0, 5, 0, 5, DIF_CENTERGROUP, "Cancel"));
  }
  const int code = DialogExecute(-1, -1, width, height, helpTopic, items.data(),
                                 static_cast<int>(items.size()), 0, nullptr, 0);
  if (code != 2 && code != 4) return 0;
  const char* text = items[2].Data;
  if (!*text && !(flags & FIB_ENABLEEMPTY)) return 0;
  std::snprintf(result, resultSize, "%s", text);
  return 1;
}
