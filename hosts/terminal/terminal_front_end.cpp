// The terminal's callbacks for the host core (see terminal_front_end.h).
#include "hosts/terminal/terminal_front_end.h"

#include <cstring>

#include "hosts/terminal/clipboard.h"
#include "hosts/core/page_text.h"

namespace {

TerminalProgram* Program(void* context) { return static_cast<TerminalProgram*>(context); }

void Present(void* context, const HostConsole* console) {
  TerminalProgram* program = Program(context);
  if (!PaintFrame(&program->pacer, PendingTerminalEvents(&program->input), PlatTickCount())) return;
  PresentConsole(&program->screen, console);
}

bool NextEvent(void* context, HostEvent* event) {
  TerminalProgram* program = Program(context);
  if (!NextTerminalEvent(&program->input, event)) return false;
  if (event->kind == kHostEventResize) {
    ApplyTerminalSize(&program->screen, event->width, event->height);
  }
  return true;
}

int PendingEvents(void* context) { return PendingTerminalEvents(&Program(context)->input); }

int RunEditor(void* context, const char* oemPath, const char* oemTitle, uint32_t, int codePage) {
  return RunExternalEditor(&Program(context)->editor, oemPath, oemTitle, codePage);
}

bool RunViewer(void* context, const char* oemPath, const char* oemTitle, uint32_t) {
  return RunExternalViewer(&Program(context)->editor, oemPath, oemTitle);
}

void SetClipboard(void* context, const char* oemText) {
  TerminalProgram* program = Program(context);
  const size_t length = std::strlen(oemText);
  char* utf8 = static_cast<char*>(PlatHeapAlloc(program->heap, length * 3 + 1));
  if (utf8 == nullptr) return;
  const size_t utf8Length =
      PageToUtf8Text(0, reinterpret_cast<const uint8_t*>(oemText), length, utf8, length * 3);
  const size_t sequenceLength = BuildOsc52(utf8, utf8Length, nullptr, 0);
  char* sequence = static_cast<char*>(PlatHeapAlloc(program->heap, sequenceLength));
  if (sequence != nullptr) {
    BuildOsc52(utf8, utf8Length, sequence, sequenceLength);
    WriteToTerminal(&program->screen, sequence, sequenceLength);
    PlatHeapFree(program->heap, sequence);
  }
  PlatHeapFree(program->heap, utf8);
}

}  // namespace

HostFrontEnd TerminalFrontEnd(TerminalProgram* program) {
  HostFrontEnd frontEnd{};
  frontEnd.context = program;
  frontEnd.present = Present;
  frontEnd.nextEvent = NextEvent;
  frontEnd.pendingEvents = PendingEvents;
  frontEnd.runEditor = RunEditor;
  frontEnd.runViewer = RunViewer;
  frontEnd.setClipboard = SetClipboard;
  return frontEnd;
}

int DecoderUnicodeToOem(void*, uint32_t codePoint) {
  unsigned char oem = 0;
  return HostUnicodeToOem(codePoint, &oem) ? oem : -1;
}
