// The terminal as the host console's display, through ncursesw: each cell's
// OEM byte as its Unicode character (where the locale cannot write it, line
// drawing from the terminal's alternate character set, else '?'), each
// attribute as a colour pair made on first use, the cursor where the console
// has it; only cells that changed since the last showing are sent again, and
// a frame reaches the terminal in one write. It also hands the terminal over to
// another program (the external editor) and takes it back. Every call before
// a successful OpenScreen, or after CloseScreen, does nothing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "hosts/core/front_end.h"
#include "hosts/terminal/cell_look.h"
#include "platform/platform.h"

struct screen;  // ncurses' SCREEN

struct TerminalScreen {
  screen* curses;
  FILE* output;
  PlatHeap heap;
  int terminalWidth, terminalHeight;  // the terminal's own size
  HostCell* shown;                    // what the terminal shows, shownWidth x shownHeight
  int shownWidth, shownHeight;
  bool redrawAll;                     // the next showing sends every cell
  int colours;                        // 0 (monochrome), 8 or 16
  short pairOf[256];                  // colour pair of each visible attribute, 0 for none yet
  short nextPair;
  GlyphTable glyphs;                  // of the OEM code page glyphPage
  int glyphPage;
  bool writable[256];                 // the locale can write the byte's character
  uint32_t cellsSent;                 // cells sent to curses so far (for tests)
};

// Starts curses on the given streams with the terminal type (null: $TERM).
// Answers false, with a reason in why (UTF-8), when the terminal cannot be
// used.
bool OpenScreen(TerminalScreen* screen, FILE* output, FILE* input, const char* terminalType,
                PlatHeap heap, char* why, int whySize);
void CloseScreen(TerminalScreen* screen);

// Shows the console's cells and cursor.
void PresentConsole(TerminalScreen* screen, const HostConsole* console);
// The terminal changed its size; the next showing sends every cell.
void ApplyTerminalSize(TerminalScreen* screen, int width, int height);

// Gives the terminal back to the shell's modes (for a program run in it) and
// takes it again; the next showing then sends every cell.
void SuspendScreen(TerminalScreen* screen);
void ResumeScreen(TerminalScreen* screen);

// Writes bytes straight to the terminal after curses' own output (for
// sequences curses does not know, such as the clipboard's).
void WriteToTerminal(TerminalScreen* screen, const char* bytes, size_t length);

// A string capability of the terminal's terminfo entry, or null.
const char* TerminalCapability(const char* name);

// What curses holds for a cell (tests): its character, colours, and whether it
// is drawn from the terminal's alternate (line-drawing) character set.
struct ScreenCell {
  uint32_t character;
  CellColour colour;
  bool alternate;
};
bool ScreenCellAt(const TerminalScreen* screen, int x, int y, ScreenCell* cell);
