// A framed list the user picks one entry from: the host's menus, the
// drop-down lists of combo boxes and the history lists of edit lines.
// Separators and disabled entries are never selected; an empty list or
// Esc answers -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ListEntry {
  std::string text;
  bool separator = false;
  bool disabled = false;
  int check = 0;  // 0 none, else the mark character (the host's check mark for 1)
};

struct ListState {
  std::vector<ListEntry> entries;
  int pos = -1;
  int top = 0;
};

// The selectable entry delta steps from `from` (wrapping when asked); from
// itself when there is none.
int ListStep(const ListState& list, int from, int delta, bool wrap);
// Puts pos on a selectable entry (the first one at or after it) and keeps
// it inside rows visible rows.
void ListNormalize(ListState* list, int rows);
// The entry's text without the '&' hot-key marks, and its hot key (0 none).
std::string ListVisibleText(const std::string& text, bool showAmpersand, unsigned char* hotKey);

struct ListColours {
  uint8_t text, selected, box, title, disabled;
};

struct ListWindow {
  ListState list;
  int x = -1, y = -1;   // top-left of the frame; -1 centres
  int maxRows = 0;      // 0: as many as the console allows
  int minWidth = 0;     // inner width at least this
  bool wrap = false;
  bool doubleFrame = true;
  bool showAmpersand = false;
  std::string title, bottom;
  const char* helpTopic = nullptr;
  const int* breakKeys = nullptr;  // 0-terminated: VK low word, PKF high word
  int* breakCode = nullptr;
  ListColours colours{};
};

int ListWindowRun(ListWindow* window);

// Draws rows of a list inside (x1..x2, y1..y2) without a frame; the entry
// at pos in selectedColour when showSelection.
void ListDrawRows(const ListState& list, int x1, int y1, int x2, int y2, const ListColours& c,
                  bool showSelection, bool showAmpersand);
