// The console shown on the terminal with ncursesw (see terminal_screen.h).
// Input is not read through curses: the terminal's bytes are decoded by
// key_decoder, so curses only draws, and the modes that make the terminal
// report the mouse (SGR reports), modified keys (modifyOtherKeys) and the
// keypad's own keys are switched here together with curses' own modes.
#define NCURSES_WIDECHAR 1
#include "hosts/terminal/terminal_screen.h"

#include "hosts/core/host_codepages.h"

// Last: curses defines KEY_* macros of its own, which must not meet the
// host's key names (this file uses none of either).
#include <ncursesw/curses.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// Click and wheel reports in the SGR form, and modified keys as sequences.
constexpr char kTerminalModesOn[] = "\x1b[?1000h\x1b[?1006h\x1b[>4;1m";
constexpr char kTerminalModesOff[] = "\x1b[>4;0m\x1b[?1006l\x1b[?1000l";

void SendModes(TerminalScreen* screen, bool on) {
  // smkx/rmkx: the keypad's own sequences (gray + - * among them).
  const char* keypad = TerminalCapability(on ? "smkx" : "rmkx");
  if (keypad != nullptr) WriteToTerminal(screen, keypad, std::strlen(keypad));
  if (on) {
    WriteToTerminal(screen, kTerminalModesOn, sizeof kTerminalModesOn - 1);
  } else {
    WriteToTerminal(screen, kTerminalModesOff, sizeof kTerminalModesOff - 1);
  }
}

short PairFor(TerminalScreen* screen, uint8_t attribute, bool* bold) {
  const CellColour colour = ColourOfAttribute(attribute, screen->colours);
  *bold = colour.bold;
  if (screen->colours == 0) return 0;
  const uint8_t key = VisibleAttribute(attribute, screen->colours);
  short& pair = screen->pairOf[key];
  if (pair == 0 && key != 0x07) {  // pair 0 is white on black already
    if (screen->nextPair >= COLOR_PAIRS) return 0;
    pair = screen->nextPair++;
    init_pair(pair, colour.foreground, colour.background);
  }
  return pair;
}

// The alternate character set's form of a line glyph, or null.
const cchar_t* AlternateGlyph(LineGlyph glyph) {
  switch (glyph) {
    case kHorizontal: return WACS_HLINE;
    case kVertical: return WACS_VLINE;
    case kUpperLeft: return WACS_ULCORNER;
    case kUpperRight: return WACS_URCORNER;
    case kLowerLeft: return WACS_LLCORNER;
    case kLowerRight: return WACS_LRCORNER;
    case kLeftTee: return WACS_LTEE;
    case kRightTee: return WACS_RTEE;
    case kTopTee: return WACS_TTEE;
    case kBottomTee: return WACS_BTEE;
    case kCross: return WACS_PLUS;
    case kShade: return WACS_CKBOARD;
    case kBlock: return WACS_BLOCK;
    default: return nullptr;
  }
}

bool LocaleCanWrite(uint32_t character) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(character), &state) != static_cast<size_t>(-1);
}

void SendCell(TerminalScreen* screen, int x, int y, HostCell cell) {
  bool bold = false;
  const short pair = PairFor(screen, static_cast<uint8_t>(cell.Attributes), &bold);
  attr_t attributes = bold ? A_BOLD : A_NORMAL;
  if (screen->colours == 0 && (cell.Attributes & 0xF0) != 0) attributes |= A_REVERSE;
  const uint8_t oem = static_cast<uint8_t>(cell.Char);
  wchar_t text[CCHARW_MAX + 1] = {static_cast<wchar_t>(screen->glyphs.unicode[oem]), 0};
  if (!screen->writable[oem]) {
    const cchar_t* alternate = AlternateGlyph(LineGlyphOf(screen->glyphs.unicode[oem]));
    attr_t alternateAttributes = 0;
    short unused = 0;
    if (alternate != nullptr) {
      getcchar(alternate, text, &alternateAttributes, &unused, nullptr);
    } else {
      text[0] = '?';
    }
    attributes |= alternateAttributes;
  }
  cchar_t c;
  setcchar(&c, text, attributes, pair, nullptr);
  mvadd_wch(y, x, &c);  // the bottom-right cell answers ERR yet is drawn
  ++screen->cellsSent;
}

bool SameCell(HostCell a, HostCell b) {
  return (a.Char & 0xFF) == (b.Char & 0xFF) && (a.Attributes & 0xFF) == (b.Attributes & 0xFF);
}

bool ResizeShown(TerminalScreen* screen, int width, int height) {
  if (screen->shown != nullptr) PlatHeapFree(screen->heap, screen->shown);
  screen->shown = static_cast<HostCell*>(
      PlatHeapAlloc(screen->heap, sizeof(HostCell) * static_cast<size_t>(width) * height));
  screen->shownWidth = screen->shown != nullptr ? width : 0;
  screen->shownHeight = screen->shown != nullptr ? height : 0;
  screen->redrawAll = true;
  return screen->shown != nullptr;
}

// The characters of the OEM code page now in use, and which of them the
// locale can write.
void UseGlyphsOfOemPage(TerminalScreen* screen) {
  BuildGlyphTable(&screen->glyphs);
  for (int b = 0; b < 256; ++b) screen->writable[b] = LocaleCanWrite(screen->glyphs.unicode[b]);
  screen->glyphPage = CodePagesOem();
}

}  // namespace

const char* TerminalCapability(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool OpenScreen(TerminalScreen* screen, FILE* output, FILE* input, const char* terminalType,
                PlatHeap heap, char* why, int whySize) {
  *screen = TerminalScreen{};
  screen->output = output;
  screen->heap = heap;
  screen->curses = newterm(terminalType, output, input);
  if (screen->curses == nullptr) {
    const char* type = terminalType != nullptr ? terminalType : std::getenv("TERM");
    std::snprintf(why, static_cast<size_t>(whySize), "cannot use the terminal type '%s'",
                  type != nullptr ? type : "");
    return false;
  }
  set_term(screen->curses);
  raw();
  noecho();
  nonl();
  leaveok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    screen->colours = COLORS >= 16 ? 16 : 8;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
  screen->nextPair = 1;
  UseGlyphsOfOemPage(screen);
  screen->terminalWidth = COLS;
  screen->terminalHeight = LINES;
  screen->redrawAll = true;
  // Until its screen has been left and entered again once, curses sends each
  // line of a frame in a write of its own (about 250 small writes a frame);
  // afterwards it collects a frame in its output buffer and sends it in one
  // write (one per (lines + 2) x (columns + 6) bytes).
  endwin();
  doupdate();  // before our own modes, which endwin would switch off
  SendModes(screen, true);
  return true;
}

void CloseScreen(TerminalScreen* screen) {
  if (screen->curses == nullptr) return;
  SendModes(screen, false);
  curs_set(1);
  endwin();
  delscreen(screen->curses);
  if (screen->shown != nullptr) PlatHeapFree(screen->heap, screen->shown);
  *screen = TerminalScreen{};
}

void PresentConsole(TerminalScreen* screen, const HostConsole* console) {
  if (screen->curses == nullptr) return;
  // A table opened from the folder list may have changed the code page.
  if (screen->glyphPage != CodePagesOem()) {
    UseGlyphsOfOemPage(screen);
    screen->redrawAll = true;
  }
  if ((console->width != screen->shownWidth || console->height != screen->shownHeight) &&
      !ResizeShown(screen, console->width, console->height)) {
    return;
  }
  if (screen->redrawAll) erase();
  const int width = console->width < screen->terminalWidth ? console->width : screen->terminalWidth;
  const int height =
      console->height < screen->terminalHeight ? console->height : screen->terminalHeight;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * console->width + x;
      const HostCell cell = console->cells[at];
      if (!screen->redrawAll && SameCell(screen->shown[at], cell)) continue;
      screen->shown[at] = cell;
      SendCell(screen, x, y, cell);
    }
  }
  screen->redrawAll = false;
  const bool cursorInside = console->cursorX >= 0 && console->cursorX < width &&
                            console->cursorY >= 0 && console->cursorY < height;
  if (console->cursorVisible && cursorInside) {
    move(console->cursorY, console->cursorX);
    curs_set(1);
  } else {
    curs_set(0);
  }
  refresh();
}

void ApplyTerminalSize(TerminalScreen* screen, int width, int height) {
  if (screen->curses == nullptr || width <= 0 || height <= 0) return;
  resize_term(height, width);
  // The terminal has cropped or scrolled what it showed (tmux keeps the lines
  // around the cursor), so curses' picture of it is stale: clear and repaint.
  clearok(curscr, TRUE);
  screen->terminalWidth = width;
  screen->terminalHeight = height;
  screen->redrawAll = true;
}

void SuspendScreen(TerminalScreen* screen) {
  if (screen->curses == nullptr) return;
  SendModes(screen, false);
  def_prog_mode();
  endwin();
}

void ResumeScreen(TerminalScreen* screen) {
  if (screen->curses == nullptr) return;
  reset_prog_mode();
  SendModes(screen, true);
  clearok(curscr, TRUE);
  screen->redrawAll = true;
}

void WriteToTerminal(TerminalScreen* screen, const char* bytes, size_t length) {
  if (screen->output == nullptr) return;
  std::fflush(screen->output);
  std::fwrite(bytes, 1, length, screen->output);
  std::fflush(screen->output);
}

bool ScreenCellAt(const TerminalScreen* screen, int x, int y, ScreenCell* cell) {
  if (screen->curses == nullptr) return false;
  cchar_t c;
  if (mvin_wch(y, x, &c) == ERR) return false;
  wchar_t text[CCHARW_MAX + 1];
  attr_t attributes = 0;
  short pair = 0;
  getcchar(&c, text, &attributes, &pair, nullptr);
  *cell = ScreenCell{};
  cell->character = static_cast<uint32_t>(text[0]);
  pair_content(pair, &cell->colour.foreground, &cell->colour.background);
  cell->colour.bold = (attributes & A_BOLD) != 0;
  cell->alternate = (attributes & A_ALTCHARSET) != 0;
  return true;
}
