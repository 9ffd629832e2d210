// The terminal program as a front end of the host core: the record of
// callbacks that shows the console on the terminal, hands over its input,
// runs the external editor and passes the clipboard on as OSC 52. A frame
// that more waiting input would replace at once is not painted (frame_pacer.h).
#pragma once

#include "hosts/core/front_end.h"
#include "hosts/terminal/editor_bridge.h"
#include "hosts/terminal/frame_pacer.h"
#include "hosts/terminal/terminal_input.h"
#include "hosts/terminal/terminal_screen.h"
#include "platform/platform.h"

struct TerminalProgram {
  PlatHeap heap;
  TerminalScreen screen;
  TerminalInput input;
  EditorBridge editor;
  FramePacer pacer;
};

// The callbacks, with the program as their context.
HostFrontEnd TerminalFrontEnd(TerminalProgram* program);
// The OEM byte of a Unicode character for the key decoder (-1 for none).
int DecoderUnicodeToOem(void* context, uint32_t codePoint);
