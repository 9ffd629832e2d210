// The modal list window: drawing with frame, title, bottom line and scroll
// bar; keys (arrows, pages, Home/End, Enter, Esc, break keys, hot keys,
// the wheel), mouse picks, and F1 for the help topic.
#include "hosts/core/list_window.h"

#include <algorithm>

#include "hosts/core/host_console.h"
#include "hosts/core/help.h"
#include "hosts/core/input.h"
#include "hosts/core/key_names.h"
#include "shell/host_api.h"

namespace {

bool Selectable(const ListEntry& e) { return !e.separator && !e.disabled; }

int Count(const ListState& l) { return static_cast<int>(l.entries.size()); }

// The frame's corners, all inclusive, and the number of entry rows between its top and bottom
// lines.
struct Geometry {
  int x1, y1, x2, y2, rows;
};

// Sizes the frame from the widest entry, title or bottom text, then fits it to the console.
// ListWindowRun calls it on every turn, so the result follows the current console size.
Geometry Place(const ListWindow& w) {
  const HostConsole& con = Host().console;
  int inner = w.minWidth;
  for (const ListEntry& e : w.list.entries) {
    unsigned char hot = 0;
    inner = std::max<int>(inner, ListVisibleText(e.text, w.showAmpersand, &hot).size() + 4);
  }
  inner = std::max<int>({inner, static_cast<int>(w.title.size()) + 4,
                         static_cast<int>(w.bottom.size()) + 4});
  inner = std::min(inner, con.width - 2);
  // An empty list still gets one row, so the frame has an inside to draw.
  int rows = std::max(Count(w.list), 1);
  const int limit = std::max(con.height - 4, 1);
  if (w.maxRows > 0) rows = std::min(rows, w.maxRows);
  rows = std::min(rows, limit);
  Geometry g{};
  g.rows = rows;
  // A given x is moved left until the frame fits. On 80 columns with inner 20, x 70 becomes 58 and
  // the right edge falls on column 79; a negative x centres at 29.
  g.x1 = w.x < 0 ? (con.width - inner - 2) / 2 : std::min(w.x, std::max(con.width - inner - 2, 0));
  g.y1 = w.y < 0 ? (con.height - rows - 2) / 2 : w.y;
  // Moves a frame that would pass the bottom upwards: with 25 lines, 10 rows and y 20, y1 becomes
  // 13 and y2 is 24.
  if (g.y1 + rows + 1 >= con.height) g.y1 = std::max(con.height - rows - 2, 0);
  g.x2 = g.x1 + inner + 1;
  g.y2 = g.y1 + rows + 1;
  return g;
}

void DrawTitle(int x1, int x2, int y, const std::string& text, uint8_t attr) {
  if (text.empty()) return;
  const int width = x2 - x1 - 1;
  // Two columns are held back for the blanks on either side, so a long title is cut and the
  // corners stay visible.
  std::string shown = " " + text.substr(0, std::max(width - 2, 0)) + " ";
  ConText(x1 + 1 + (width - static_cast<int>(shown.size())) / 2, y, shown, attr);
}

// The order matters: the titles overwrite the frame line, the joins overwrite its sides, and the
// scroll bar comes last because it takes over the right side.
void Draw(ListWindow* w, const Geometry& g) {
  const ListColours& c = w->colours;
  ConFill(g.x1, g.y1, g.x2, g.y2, ' ', c.text);
  ConFrame(g.x1, g.y1, g.x2, g.y2, w->doubleFrame, c.box);
  DrawTitle(g.x1, g.x2, g.y1, w->title, c.title);
  DrawTitle(g.x1, g.x2, g.y2, w->bottom, c.title);
  ListDrawRows(w->list, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, c, true, w->showAmpersand);
  // ListDrawRows fills only the inside, so a separator's line is joined to the frame here.
  for (int r = 0; r < g.rows; ++r) {
    const int i = w->list.top + r;
    if (i < Count(w->list) && w->list.entries[i].separator) {
      ConPut(g.x1, g.y1 + 1 + r, w->doubleFrame ? kBox2JoinL : kBoxJoinL, c.box);
      ConPut(g.x2, g.y1 + 1 + r, w->doubleFrame ? kBox2JoinR : kBoxJoinR, c.box);
    }
  }
  if (Count(w->list) > g.rows && g.rows > 1) {
    ConFill(g.x2, g.y1 + 1, g.x2, g.y2 - 1, kScrollTrack, c.box);
    const int span = Count(w->list) - 1;
    // Scales the position to the track, whose last row is rows - 1. With 21 entries in 10 rows,
    // pos 10 gives row 4 and pos 20 gives row 9. The span cannot be zero, as there are more
    // entries than rows.
    const int thumb = w->list.pos <= 0 ? 0 : w->list.pos * (g.rows - 1) / span;
    ConPut(g.x2, g.y1 + 1 + thumb, kScrollThumb, c.box);
  }
  ConCursor(0, 0, false);
}

// Both words must match exactly: Alt+F1 splits into key 0x70 and modifier 2 and matches
// 0x00020070, but not an entry without the modifier.
int BreakIndex(const ListWindow& w, int key) {
  if (!w.breakKeys) return -1;
  const KeyParts parts = KeySplit(key);
  for (int i = 0; w.breakKeys[i]; ++i)
    if ((w.breakKeys[i] & 0xFFFF) == parts.virtualKey &&
        ((w.breakKeys[i] >> 16) & 0xFFFF) == parts.modifiers)
      return i;
  return -1;
}

int HotKeyIndex(const ListWindow& w, int key) {
  // Hot keys are single characters above the blank, so named keys and Ctrl or Alt combinations
  // pass on to the key switch.
  if (key <= 0x20 || key > 0xFF) return -1;
  for (int i = 0; i < Count(w.list); ++i) {
    unsigned char hot = 0;
    ListVisibleText(w.list.entries[i].text, w.showAmpersand, &hot);
    if (hot && Selectable(w.list.entries[i]) &&
        std::toupper(hot) == std::toupper(static_cast<unsigned char>(key)))
      return i;
  }
  return -1;
}

}  // namespace

// Only the sign of delta counts; each call moves to the next selectable entry. from may lie just
// outside the list, as Home and End use it. At most n tries are made, so a list with nothing
// selectable still ends the loop.
int ListStep(const ListState& list, int from, int delta, bool wrap) {
  const int n = Count(list);
  if (n == 0) return -1;
  int p = from;
  for (int tries = 0; tries < n; ++tries) {
    p += delta > 0 ? 1 : -1;
    if (p < 0 || p >= n) {
      if (!wrap) return from;
      p = p < 0 ? n - 1 : 0;
    }
    if (Selectable(list.entries[p])) return p;
  }
  return from;
}

void ListNormalize(ListState* list, int rows) {
  const int n = Count(*list);
  if (n == 0) {
    list->pos = -1;
    list->top = 0;
    return;
  }
  list->pos = std::clamp(list->pos, 0, n - 1);
  if (!Selectable(list->entries[list->pos])) {
    // The search wraps, so a position after the last selectable entry moves to the first one. If
    // none is selectable, pos stays where it is.
    const int next = ListStep(*list, list->pos, 1, true);
    if (next >= 0) list->pos = next;
  }
  rows = std::max(rows, 1);
  if (list->pos < list->top) list->top = list->pos;
  // Scrolls just far enough: with 5 rows and pos 7, top becomes 3. The clamp after it avoids blank
  // rows below the last entry while there are enough entries to fill the rows.
  if (list->pos >= list->top + rows) list->top = list->pos - rows + 1;
  list->top = std::clamp(list->top, 0, std::max(n - rows, 0));
}

std::string ListVisibleText(const std::string& text, bool showAmpersand, unsigned char* hotKey) {
  *hotKey = 0;
  if (showAmpersand) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after '&' is copied and the first such letter becomes the hot key: "&File &&
    // more" shows "File & more" with hot key F. A doubled '&' shows one and marks nothing, and a
    // lone '&' at the end stays as text.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && !*hotKey) *hotKey = static_cast<unsigned char>(text[i]);
    }
    out.push_back(text[i]);
  }
  return out;
}

void ListDrawRows(const ListState& list, int x1, int y1, int x2, int y2, const ListColours& c,
                  bool showSelection, bool showAmpersand) {
  for (int y = y1; y <= y2; ++y) {
    const int i = list.top + (y - y1);
    if (i >= Count(list)) {
      ConFill(x1, y, x2, y, ' ', c.text);
      continue;
    }
    const ListEntry& e = list.entries[i];
    if (e.separator) {
      ConFill(x1, y, x2, y, kBoxH, c.box);
      continue;
    }
    // The selection colour comes first, so even a disabled entry at pos is shown as selected.
    const uint8_t attr = showSelection && i == list.pos ? c.selected
                         : e.disabled                   ? c.disabled
                                                        : c.text;
    ConFill(x1, y, x2, y, ' ', attr);
    if (e.check) ConPut(x1, y, e.check == 1 ? kCheckMark : static_cast<unsigned char>(e.check), attr);
    unsigned char hot = 0;
    const std::string shown = ListVisibleText(e.text, showAmpersand, &hot);
    // The first column is kept for the check mark and the last stays blank: x1 1 and x2 20 leave
    // 18 characters.
    ConText(x1 + 1, y, shown.substr(0, std::max(x2 - x1 - 1, 0)), attr);
  }
}

// Each turn places, normalizes and draws the list, then handles one event. Every way out leaves
// through the loop's end, because LayerClose must pair with LayerOpen; a new early return would
// skip it.
int ListWindowRun(ListWindow* w) {
  HostLayer layer;
  LayerOpen(&layer);
  int answer = -1;
  for (bool done = false; !done;) {
    const Geometry g = Place(*w);
    // Key handling below may leave pos out of range or out of view; this call corrects it before
    // the next drawing.
    ListNormalize(&w->list, g.rows);
    LayerCover(&layer, HostSmallRect{static_cast<int16_t>(g.x1), static_cast<int16_t>(g.y1),
                                     static_cast<int16_t>(g.x2), static_cast<int16_t>(g.y2)});
    Draw(w, g);
    const HostEvent ev = InputWait();
    if (ev.kind == kHostEventMouse) {
      // Ignores mouse moves and button releases.
      if (ev.mouse.dwButtonState == 0) continue;
      const int mx = ev.mouse.dwMousePosition.X, my = ev.mouse.dwMousePosition.Y;
      // A click outside the frame cancels, leaving the answer at -1.
      if (mx < g.x1 || mx > g.x2 || my < g.y1 || my > g.y2) {
        done = true;
      } else if (my > g.y1 && my < g.y2) {
        // Turns a screen row into an entry index: with top 3 and y1 5, a click on row 6 picks
        // entry 3. Empty rows below the list fail the count test.
        const int i = w->list.top + my - g.y1 - 1;
        if (i < Count(w->list) && Selectable(w->list.entries[i])) {
          answer = i;
          done = true;
        }
      }
      continue;
    }
    if (ev.kind != kHostEventKey) continue;
    const int key = ev.key;
    // Break keys are tried before hot keys and the switch, so a caller can take over even Enter or
    // F1. The answer is then the current position, and breakCode tells which key it was.
    const int b = BreakIndex(*w, key);
    if (b >= 0) {
      if (w->breakCode) *w->breakCode = b;
      answer = w->list.pos;
      break;
    }
    const int hot = HotKeyIndex(*w, key);
    if (hot >= 0) {
      answer = hot;
      break;
    }
    ListState& l = w->list;
    switch (key) {
      case KEY_UP: case KEY_MSWHEEL_UP: case KEY_NUMPAD0 + 8:
        l.pos = ListStep(l, l.pos, -1, w->wrap); break;
      case KEY_DOWN: case KEY_MSWHEEL_DOWN: case KEY_NUMPAD0 + 2:
        l.pos = ListStep(l, l.pos, 1, w->wrap); break;
      case KEY_HOME: l.pos = ListStep(l, -1, 1, false); break;
      // Starts one past the end, so the first step lands on the last entry. With nothing
      // selectable pos becomes Count, which ListNormalize clamps on the next turn.
      case KEY_END: l.pos = ListStep(l, Count(l), -1, false); break;
      case KEY_PGUP:
        // A page is rows - 1 selectable entries, without wrapping: 10 rows move 9 entries, and
        // separators are not counted.
        for (int i = 0; i < g.rows - 1; ++i) l.pos = ListStep(l, l.pos, -1, false);
        break;
      case KEY_PGDN:
        for (int i = 0; i < g.rows - 1; ++i) l.pos = ListStep(l, l.pos, 1, false);
        break;
      case KEY_ENTER:
        // pos can be -1 in an empty list or rest on a disabled entry when nothing is selectable;
        // Enter then does nothing.
        if (l.pos >= 0 && Selectable(l.entries[l.pos])) {
          answer = l.pos;
          done = true;
        }
        break;
      case KEY_ESC: case KEY_F10: case KEY_BREAK: done = true; break;
      case KEY_F1:
        if (w->helpTopic && *w->helpTopic) HelpShowPluginTopic(w->helpTopic);
        break;
      default: break;
    }
  }
  LayerClose(&layer);
  return answer;
}
