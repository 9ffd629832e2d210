// The progress bar on the key-bar row and the Esc test. The meter writes to
// the console directly; the dialog's next repaint brings the key bar back.
#include "screen/progress_meter.h"

#include <cstring>

#include "screen/screen_buffer.h"
#include "shell/host_calls.h"
#include "shell/messages.h"

namespace {

constexpr char kEmptyCell[] = "\xB2";
constexpr char kFullCell[] = "\xDB";
constexpr uint16_t kEscapeKey = 27;

void DrawCells(const Browser& b, int from, int to, const char* cell) {
  const int colour = ColourOf(b, kColKeyBar);
  for (int i = from; i < to; ++i) hostInfo.Text(b.progress.barX + i, b.bottomRow, colour, cell);
}

}  // namespace

void StartProgress(Browser& b, const char* label, uint32_t total) {
  ProgressMeter& p = b.progress;
  p.total = total;
  p.done = 0;
  p.filled = 0;
  p.shown = true;
  const int colour = ColourOf(b, kColKeyBar);
  const char* end = Msg(MProgressEnd);
  const int labelLength = static_cast<int>(std::strlen(label));
  const int endLength = static_cast<int>(std::strlen(end));
  hostInfo.Text(0, b.bottomRow, colour, label);
  hostInfo.Text(b.screenWidth - endLength, b.bottomRow, colour, end);
  const int width = b.screenWidth - endLength - labelLength;
  p.barX = static_cast<uint16_t>(labelLength);
  p.barWidth = static_cast<uint16_t>(width > 0 ? width : 0);
  DrawCells(b, 0, p.barWidth, kEmptyCell);
  hostInfo.Text(0, 0, 0, nullptr);
}

int StepProgress(Browser& b, uint32_t units) {
  if (EscPressed()) return 1;
  PlatYield();
  ProgressMeter& p = b.progress;
  p.done += units;
  // Nothing to count fills the bar at once; more units than the total stop
  // at its end.
  uint64_t target = p.barWidth;
  if (p.total != 0) target = (static_cast<uint64_t>(p.barWidth) * p.done + p.total / 2) / p.total;
  if (target > p.barWidth) target = p.barWidth;
  if (p.filled < target) {
    DrawCells(b, p.filled, static_cast<int>(target), kFullCell);
    p.filled = static_cast<uint16_t>(target);
    hostInfo.Text(0, 0, 0, nullptr);
  }
  return 0;
}

void EndProgress(Browser& b) {
  if (!b.progress.shown) return;
  b.progress.shown = false;
  EscPressed();
}

JobProgress ScreenJobProgress(Browser& b) {
  JobProgress progress;
  progress.context = &b;
  progress.begin = [](void* context, const char* label, uint64_t total) {
    StartProgress(*static_cast<Browser*>(context), label ? label : "",
                  static_cast<uint32_t>(total > UINT32_MAX ? UINT32_MAX : total));
  };
  progress.step = [](void* context, uint64_t units) {
    return StepProgress(*static_cast<Browser*>(context),
                        static_cast<uint32_t>(units > UINT32_MAX ? UINT32_MAX : units)) != 0;
  };
  return progress;
}

bool EscPressed() {
  const int pending = PlatConsolePendingEvents();
  if (pending <= 0) return false;
  auto* events = static_cast<PlatInputEvent*>(RunAlloc(sizeof(PlatInputEvent) * pending));
  if (!events) return false;
  const int read = PlatConsoleReadEvents(events, pending);
  bool escape = false;
  for (int i = 0; i < read; ++i)
    if (events[i].eventType == kKeyEvent && events[i].keyDown && events[i].virtualKey == kEscapeKey) escape = true;
  RunFree(events);
  return escape;
}

void DropQueuedInput() { EscPressed(); }
