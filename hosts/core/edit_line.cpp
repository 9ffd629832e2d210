// Editing keys of one text line, with and without an input mask. A masked
// line always holds one character per mask position, literals in place; a
// refused character (a letter in a '9' position) changes nothing.
#include "hosts/core/edit_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "hosts/core/host_codepages.h"
#include "shell/host_api.h"

// Applies keys, clicks and scrolling to one EditLine, which the caller owns and passes to each
// call. EditInit stores the mask first and then hands the text to EditSetText, because the mask
// decides how the text is laid out. EditKey turns the keypad operators into characters and then
// takes one of two paths: MaskedKey when there is a mask, its own switch otherwise. Keys and
// clicks move the cursor without touching scroll, so EditScroll has to run afterwards with the
// field's width to bring the cursor back into view.
bool MaskIsEditable(char m) { return std::strchr("9N0AaHhX", m) != nullptr && m != 0; }

bool MaskAccepts(char m, unsigned char c) {
  const bool digit = c >= '0' && c <= '9';
  switch (m) {
    case '9': case 'N': return digit || c == ' ';
    case '0': return digit || c == ' ' || c == '-';
    case 'A': return OemIsAlpha(c);
    case 'a': return OemIsAlpha(c) || c == ' ';
    case 'H': return std::isxdigit(c) != 0;
    case 'h': return std::isxdigit(c) != 0 || c == ' ';
    case 'X': return true;
    default: return false;
  }
}

namespace {

int Length(const EditLine* e) { return static_cast<int>(e->text.size()); }

// Answers the mask's size, not -1, when no editable position is left, so the cursor may rest one
// past the last cell. In "99.99", from 2 gives 3 and from 5 gives 5.
int NextEditable(const EditLine* e, int from) {
  for (int i = from; i < static_cast<int>(e->mask.size()); ++i)
    if (MaskIsEditable(e->mask[i])) return i;
  return static_cast<int>(e->mask.size());
}

// from must be below the mask's size; -1 is fine, as the loop then does not run.
int PrevEditable(const EditLine* e, int from) {
  for (int i = from; i >= 0; --i)
    if (MaskIsEditable(e->mask[i])) return i;
  return -1;
}

bool MaskedKey(EditLine* e, int key, bool* changed) {
  const int size = static_cast<int>(e->mask.size());
  switch (key) {
    case KEY_LEFT: {
      const int p = PrevEditable(e, e->cursor - 1);
      if (p >= 0) e->cursor = p;
      return true;
    }
    case KEY_RIGHT: e->cursor = std::min(NextEditable(e, e->cursor + 1), size); return true;
    case KEY_HOME: e->cursor = NextEditable(e, 0); return true;
    case KEY_END: {
      int end = 0;
      // Goes behind the last filled position, then on over literals: "12.  " under "99.99" gives
      // end 2 and cursor 3.
      for (int i = 0; i < size; ++i)
        if (MaskIsEditable(e->mask[i]) && e->text[i] != ' ') end = i + 1;
      e->cursor = std::min(NextEditable(e, end), size);
      return true;
    }
    case KEY_BS: {
      const int p = PrevEditable(e, e->cursor - 1);
      if (p < 0) return true;
      e->cursor = p;
      // Blanked, not erased, because the text must stay as long as the mask.
      e->text[p] = ' ';
      *changed = true;
      return true;
    }
    case KEY_DEL:
      if (e->cursor < size && MaskIsEditable(e->mask[e->cursor])) {
        e->text[e->cursor] = ' ';
        *changed = true;
      }
      return true;
    case KEY_CTRL | 'Y':
      for (int i = 0; i < size; ++i)
        if (MaskIsEditable(e->mask[i])) e->text[i] = ' ';
      e->cursor = NextEditable(e, 0);
      *changed = true;
      return true;
    default: break;
  }
  // Other keys go back to the dialog as unknown; from here on the answer is true even when the
  // character is refused.
  if (key < 0x20 || key > 0xFF) return false;
  const int at = NextEditable(e, e->cursor);
  if (at >= size) return true;
  if (!MaskAccepts(e->mask[at], static_cast<unsigned char>(key))) return true;
  e->text[at] = static_cast<char>(key);
  e->cursor = std::min(NextEditable(e, at + 1), size);
  *changed = true;
  return true;
}

}  // namespace

void EditInit(EditLine* e, std::string_view text, const char* mask, int maxLength) {
  e->mask = mask ? mask : "";
  e->maxLength = maxLength;
  e->unchanged = true;
  e->overtype = false;
  e->scroll = 0;
  EditSetText(e, text);
}

void EditSetText(EditLine* e, std::string_view text) {
  if (e->mask.empty()) {
    e->text.assign(text.substr(0, std::min<size_t>(text.size(), e->maxLength)));
    e->cursor = Length(e);
    return;
  }
  e->text.assign(e->mask.size(), ' ');
  // The text is read by mask position, so it must carry the literals too: under "99.99", "1234"
  // becomes "12.4 ".
  for (size_t i = 0; i < e->mask.size(); ++i)
    e->text[i] = MaskIsEditable(e->mask[i]) ? (i < text.size() ? text[i] : ' ') : e->mask[i];
  e->cursor = NextEditable(e, 0);
}

bool EditKey(EditLine* e, int key, bool* changed) {
  *changed = false;
  if (key == KEY_ADD) key = '+';
  if (key == KEY_SUBTRACT) key = '-';
  if (key == KEY_MULTIPLY) key = '*';
  if (key == KEY_DIVIDE) key = '/';
  if (!e->mask.empty()) {
    const bool known = MaskedKey(e, key, changed);
    if (known) e->unchanged = false;
    return known;
  }
  const bool typed = key >= 0x20 && key <= 0xFF;
  // Has to run before the switch, which then inserts at 0. Typing x over an unchanged "abc" gives
  // "x"; Left first ends that state, and x then gives "abxc".
  if (typed && e->unchanged) {
    e->text.clear();
    e->cursor = 0;
  }
  switch (key) {
    case KEY_LEFT: e->cursor = std::max(e->cursor - 1, 0); break;
    case KEY_RIGHT: e->cursor = std::min(e->cursor + 1, Length(e)); break;
    case KEY_HOME: e->cursor = 0; break;
    case KEY_END: e->cursor = Length(e); break;
    case KEY_INS: e->overtype = !e->overtype; break;
    case KEY_BS:
      if (e->cursor > 0) {
        e->text.erase(static_cast<size_t>(--e->cursor), 1);
        *changed = true;
      }
      break;
    case KEY_DEL:
      if (e->cursor < Length(e)) {
        e->text.erase(static_cast<size_t>(e->cursor), 1);
        *changed = true;
      }
      break;
    case KEY_CTRL | 'Y':
      e->text.clear();
      e->cursor = 0;
      *changed = true;
      break;
    default:
      // Leaves before unchanged is cleared, so a key meant for the dialog keeps that state.
      if (!typed) return false;
      // At the end of the text overtype appends like insert mode. A full line swallows the key:
      // true, with *changed still false.
      if (e->overtype && e->cursor < Length(e)) {
        e->text[e->cursor++] = static_cast<char>(key);
      } else if (Length(e) < e->maxLength) {
        e->text.insert(e->text.begin() + e->cursor++, static_cast<char>(key));
      } else {
        break;
      }
      *changed = true;
  }
  e->unchanged = false;
  return true;
}

void EditClick(EditLine* e, int offset) {
  e->cursor = std::clamp(e->scroll + offset, 0, Length(e));
  if (!e->mask.empty()) e->cursor = std::min(NextEditable(e, e->cursor), Length(e));
  e->unchanged = false;
}

void EditScroll(EditLine* e, int width) {
  if (width <= 0) return;
  if (e->cursor < e->scroll) e->scroll = e->cursor;
  // Puts the cursor in the last visible cell: width 10, scroll 0 and cursor 12 give scroll 3.
  if (e->cursor >= e->scroll + width) e->scroll = e->cursor - width + 1;
}
