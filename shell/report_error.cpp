// Composing and showing the error box. The whole text lives in a 256-byte
// buffer; the path or export name is shortened in the middle so that the box
// always fits the buffer and the console's width.
#include "shell/report_error.h"

#include <cstdio>
#include <cstring>

#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

constexpr size_t kBoxText = 256;
constexpr const char* kUnknownError = "*<*>*!*<*>*";
// Cells a message box needs around its longest line.
constexpr int kBoxFrame = 12;

void Append(char* out, const char* text) {
  const size_t used = std::strlen(out);
  std::snprintf(out + used, kBoxText - used, "%s", text);
}

// The widest path line the box can show.
size_t PathLimit(const char* fixedPart) {
  int limit = static_cast<int>(kBoxText) - 1 - static_cast<int>(std::strlen(fixedPart)) - 2;
  int width = 0, height = 0;
  if (PlatConsoleSize(&width, &height) && width - kBoxFrame > 10 && width - kBoxFrame < limit)
    limit = width - kBoxFrame;
  return limit > 0 ? static_cast<size_t>(limit) : 0;
}

}  // namespace

void ShortenMiddle(const char* text, size_t limit, char* out, size_t size) {
  const size_t length = std::strlen(text);
  if (limit >= size) limit = size - 1;
  if (length <= limit) {
    std::memcpy(out, text, length + 1);
    return;
  }
  if (limit < 3) {
    std::memcpy(out, "...", limit);
    out[limit] = 0;
    return;
  }
  const size_t head = (limit - 3) / 2;
  const size_t tail = limit - 3 - head;
  std::memcpy(out, text, head);
  std::memcpy(out + head, "...", 3);
  std::memcpy(out + head + 3, text + length - tail, tail);
  out[limit] = 0;
}

namespace {

// Codes above 40 are those of 1 … 40 for the memo temporary file.
int BaseCode(int code) { return code > 40 ? code % 20 : code; }

// The box of an error code with its main line; file (when given) is the
// name the box shows in place of the one the code chooses.
int ShowErrorBox(const Browser& b, int code, const char* mainLine, const char* file = nullptr) {
  // The main line and the closing lines first, so the name gets what is left.
  const bool ownText = code >= kErrTableKind;
  const int base = ownText ? 0 : BaseCode(code);
  char tail[kBoxText];
  std::snprintf(tail, sizeof tail, "%s\n\n\x01\n%s", mainLine, Msg(MOk));

  char head[kBoxText] = "";
  const char* name = nullptr;
  if (code < 4 || code == kErrTableKind || code == kErrTableLocked) {
    Append(head, "Tabulor\n\n");
    name = b.fileName;
  } else {
    Append(head, Msg(MErrorTitle));
    Append(head, "\n\n");
    if (code > 40 && !ownText) {
      Append(head, Msg(MMemoTempFile));
      Append(head, "\n\n");
    }
    if (base > 20) name = b.exportName;
  }
  if (file != nullptr) name = file;

  char text[kBoxText];
  std::snprintf(text, sizeof text, "%s", head);
  if (name) {
    char fixedPart[kBoxText * 2];
    std::snprintf(fixedPart, sizeof fixedPart, "%s%s", head, tail);
    char shownName[kBoxText * 2], shortName[kBoxText];
    PlatShownName(name, shownName, sizeof shownName);
    ShortenMiddle(shownName, PathLimit(fixedPart), shortName, sizeof shortName);
    Append(text, shortName);
    Append(text, "\n\n");
  }
  Append(text, tail);
  const char* items = text;
  return hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Functions",
                        reinterpret_cast<const char* const*>(items), 7, 1);
}

}  // namespace

int ReportError(const Browser& b, int code) {
  // Codes from 225 on have a text of their own number.
  if (code >= kErrTableKind) return ShowErrorBox(b, code, Msg(code));
  const int base = BaseCode(code);
  const int reduced = base > 20 ? base % 20 : base;
  return ShowErrorBox(b, code, reduced >= 1 && reduced <= 12 ? Msg(reduced + 1) : kUnknownError);
}

int ReportTableMessage(const Browser& b, int message) { return ShowErrorBox(b, kErrOpen, Msg(message)); }

int ReportTableLine(const Browser& b, const char* mainLine) { return ShowErrorBox(b, kErrOpen, mainLine); }

int ReportFileLine(const Browser& b, const char* file, const char* mainLine) {
  return ShowErrorBox(b, kErrExportCreate, mainLine, file);
}

void ReportRefusal(const char* refusal, const char* subject) {
  char text[kBoxText];
  if (subject && *subject)
    std::snprintf(text, sizeof text, "%s\n\n%s\n\n%s\n\n\x01\n%s", Msg(MErrorTitle), subject, refusal, Msg(MOk));
  else
    std::snprintf(text, sizeof text, "%s\n\n%s\n\n\x01\n%s", Msg(MErrorTitle), refusal, Msg(MOk));
  const char* items = text;
  hostInfo.Message(hostInfo.ModuleNumber, FMSG_WARNING | FMSG_ALLINONE, "Edit",
                   reinterpret_cast<const char* const*>(items), 7, 1);
}

bool ReportRecordFailure(const Browser& b, int recordCode, uint32_t record, int fallback) {
  int message = 0;
  switch (recordCode) {
    case kRecordLocked: message = record != 0 ? MRecordLocked : MTableLocked; break;
    case kRecordGone: message = MRecordGone; break;
    case kRecordConflict: message = MRecordConflict; break;
    default:
      ReportError(b, fallback);
      return false;
  }
  char line[kBoxText];
  std::snprintf(line, sizeof line, Msg(message), static_cast<unsigned>(record));
  ReportTableLine(b, line);
  return true;
}
