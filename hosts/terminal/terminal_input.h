// The terminal's input as host events: bytes read from the terminal are
// decoded into keys and mouse events (a lone Esc counts as the Esc key once
// the Esc delay has passed without a following byte; a stand-in key arrives
// as the key it stands for, key_aliases.h), a window-size change (SIGWINCH)
// becomes a resize event, and the end of input (the terminal went away, or
// SIGTERM / SIGHUP) ends the event stream for good. Events wait in
// one queue, so the host's dialogs and the plug-in's Esc polling see the
// same input in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/core/front_end.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/terminal/mouse_tracker.h"

// How long a lone Esc waits for the rest of a sequence; $ESCDELAY (ms)
// overrides it, as for curses programs.
inline constexpr uint32_t kDefaultEscDelay = 100;

struct TerminalInput {
  int inputFd;          // the terminal (or a pipe in tests)
  int sizeFd;           // where the window size is asked (-1: never)
  int wakeRead, wakeWrite;
  KeyDecoder decoder;
  MouseTracker mouse;
  uint32_t escDelay;
  uint8_t bytes[512];   // read but not yet decoded
  size_t byteCount;
  uint32_t lastByteTime;
  HostEvent queue[128];
  int queueStart, queueCount;
  int width, height;    // the window size last reported
  bool ended;
  int endSignal;        // SIGTERM or SIGHUP when one ended input, else 0
};

// Starts reading inputFd (sizeFd: the terminal whose size is watched, -1 for
// none). Installs the SIGWINCH, SIGTERM and SIGHUP handlers; one input at a
// time per process. False when the wake pipe cannot be made.
bool OpenTerminalInput(TerminalInput* input, int inputFd, int sizeFd);
void CloseTerminalInput(TerminalInput* input);

// Waits for the next event; false once input has ended and the queue is
// empty.
bool NextTerminalEvent(TerminalInput* input, HostEvent* event);
// Reads what is there without waiting and answers how many events wait.
int PendingTerminalEvents(TerminalInput* input);

// The window size of a terminal, false when fd is none.
bool TerminalSize(int fd, int* width, int* height);
