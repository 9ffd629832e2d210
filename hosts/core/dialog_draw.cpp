// Drawing a dialog: its body and shadow, every item type in the colours the
// procedure answers to DN_CTLCOLORDLGITEM, the user controls' cells taken
// from the plug-in's buffer on every repaint, and the edit cursor.
// Colour words pack up to four attribute bytes, the lowest first: text
// items (text, hot key), boxes (title, hot key, frame), edit lines (text,
// selected, unchanged, history arrow), buttons and check boxes (text, hot
// key, focused text), list boxes (text, selected entry, frame).
#include <algorithm>

#include "hosts/core/colours.h"
#include "hosts/core/host_console.h"
#include "hosts/core/dialog.h"

namespace {

// DialogDraw repaints the whole dialog from back to front: layer, body and shadow, then the items
// in index order, so a later item covers an earlier one. For each item DefaultColours packs a
// colour word, the dialog procedure may replace it, and the painter for the item's type unpacks it
// with Byte. The painters take their screen positions from the dialog's layout, so DialogLayout
// has to run before them. Painting also updates state: edit lines get their scroll position, lists
// are normalized to their visible rows, and the dirty flag is cleared.
uint32_t Pack(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return a | (b << 8) | (c << 16) | (static_cast<uint32_t>(d) << 24);
}

// Index 0 is the lowest byte: a plain button's default word is 0x00307E70, so index 1 gives the
// hot key colour 0x7E.
uint8_t Byte(uint32_t word, int i) { return static_cast<uint8_t>(word >> (8 * i)); }

// Builds the word offered to the procedure. The byte order depends on the item type and must match
// the indexes the painter of that type passes to Byte.
uint32_t DefaultColours(const DialogState* d, const DialogItemState& s, bool focused) {
  const bool warn = d->flags & FDLG_WARNING;
  const uint8_t body = warn ? kColWarning : kColDialog;
  const uint8_t hot = warn ? kColWarningHighlight : kColDialogHighlight;
  const uint8_t dim = warn ? kColWarningDisabled : kColDialogDisabled;
  const bool disabled = s.item.Flags & DIF_DISABLE;
  const uint8_t text = disabled ? dim : body;
  switch (s.item.Type) {
    case DI_SINGLEBOX: case DI_DOUBLEBOX: return Pack(text, hot, body, 0);
    case DI_EDIT: case DI_FIXEDIT: case DI_PSWEDIT: case DI_COMBOBOX:
      // An enabled edit line keeps its cyan colours even in a warning dialog; only the arrow,
      // drawn outside the field, follows the dialog's text colour.
      return Pack(disabled ? dim : kColDialogEdit, kColDialogEditSelected,
                  disabled ? dim : kColDialogEditUnchanged, text);
    case DI_BUTTON: case DI_CHECKBOX: case DI_RADIOBUTTON:
      return Pack(text, disabled ? dim : hot, warn ? kColWarningButtonFocus : kColDialogButtonFocus,
                  0);
    // Without focus the selected entry is black on cyan instead of white on black, which shows
    // whether the list has the keyboard.
    case DI_LISTBOX: return Pack(text, focused ? kColDialogListSelected : kColDialogEdit, body, 0);
    default: return Pack(text, disabled ? dim : hot, 0, 0);
  }
}

// Writes a label with its '&' hot key in the hot colour; answers its width.
int Label(int x, int y, const FarDialogItem& it, uint8_t attr, uint8_t hotAttr, int maxWidth) {
  const bool show = it.Flags & DIF_SHOWAMPERSAND;
  int col = 0;
  bool hotDone = false;
  for (const char* p = it.Data; *p && col < maxWidth; ++p) {
    bool hot = false;
    // A '&' at the very end has nothing to mark and is drawn as itself.
    if (!show && *p == '&' && p[1]) {
      ++p;
      // A doubled '&' draws one plain '&', and only the first marked letter is hot: "&Save &&
      // &Exit" shows "Save & Exit" with just the S highlighted.
      hot = *p != '&' && !hotDone;
      hotDone = hotDone || hot;
    }
    ConPut(x + col++, y, static_cast<unsigned char>(*p), hot ? hotAttr : attr);
  }
  return col;
}

// Finds the first box in item order whose top and bottom lie strictly around the row. Rows here
// are relative to the dialog, not the screen.
const DialogItemState* FirstBox(const DialogState* d, int row) {
  for (const DialogItemState& s : d->items)
    if ((s.item.Type == DI_DOUBLEBOX || s.item.Type == DI_SINGLEBOX) && s.item.Y1 < row &&
        s.item.Y2 > row && s.item.X2 > s.item.X1)
      return &s;
  return nullptr;
}

void DrawSeparator(const DialogState* d, const DialogItemState& s, uint32_t colours) {
  const int row = s.item.Y1;
  const int y = d->y1 + row;
  int x1 = d->x1, x2 = d->x2;
  bool doubleBox = false;
  // Inside a box the line joins that box's sides; without one it spans the dialog from edge to
  // edge.
  if (const DialogItemState* box = FirstBox(d, row)) {
    x1 = d->x1 + box->item.X1;
    x2 = d->x1 + box->item.X2;
    doubleBox = box->item.Type == DI_DOUBLEBOX;
  }
  const uint8_t attr = Byte(colours, 0);
  const bool second = s.item.Flags & DIF_SEPARATOR2;
  ConFill(x1, y, x2, y, second ? kBox2H : kBoxH, attr);
  // The end pieces overwrite the line just filled. Their shape follows the box's frame, while the
  // line itself follows the separator's own flag.
  ConPut(x1, y, doubleBox ? kBox2JoinL : kBoxJoinL, attr);
  ConPut(x2, y, doubleBox ? kBox2JoinR : kBoxJoinR, attr);
  if (s.item.Data[0]) {
    const std::string t = std::string(" ") + s.item.Data + " ";
    // The padding blanks count as text: on columns 5 to 44 the title "Sort" takes 6 cells and
    // starts at 5 + (40 - 6) / 2 = 22.
    ConText(x1 + (x2 - x1 + 1 - static_cast<int>(t.size())) / 2, y, t, attr);
  }
}

void DrawBox(const DialogState* d, const DialogItemState& s, uint32_t colours) {
  // The index comes from the item's address, so s must be the element inside d->items; a copy
  // would give a meaningless index.
  const HostSmallRect r = ItemRect(d, static_cast<int>(&s - d->items.data()));
  ConFrame(r.Left, r.Top, r.Right, r.Bottom, s.item.Type == DI_DOUBLEBOX, Byte(colours, 2));
  if (!s.item.Data[0] || r.Right - r.Left < 4) return;
  FarDialogItem title = s.item;
  // The box width less two corners and the two blanks around the title.
  const int room = r.Right - r.Left - 3;
  unsigned char hot = 0;
  const int len = std::min<int>(ListVisibleText(title.Data, (s.item.Flags & DIF_SHOWAMPERSAND) != 0, &hot).size(), room);
  // A visible length of 6 in a box on columns 10 to 29 puts the leading blank at 16 and the text
  // at 17, leaving six frame cells on either side.
  const int x = (s.item.Flags & DIF_LEFTTEXT) ? r.Left + 2
                                              : r.Left + (r.Right - r.Left + 1 - len - 2) / 2;
  ConPut(x, r.Top, ' ', Byte(colours, 0));
  const int w = Label(x + 1, r.Top, title, Byte(colours, 0), Byte(colours, 1), room);
  ConPut(x + 1 + w, r.Top, ' ', Byte(colours, 0));
}

void DrawEdit(DialogState* d, DialogItemState& s, uint32_t colours, bool focused) {
  const HostSmallRect r = ItemRect(d, static_cast<int>(&s - d->items.data()));
  const int width = r.Right - r.Left + 1;
  // A drop-down list shows no cursor, so its text starts at its first
  // character instead of scrolling to make room for the cursor after it.
  const bool listOnly = s.item.Type == DI_COMBOBOX && (s.item.Flags & DIF_DROPDOWNLIST);
  // A fixed-width line never scrolls: a full one keeps its cursor on its
  // last cell, as a line of at most its width characters can.
  const bool fixed = s.item.Type == DI_FIXEDIT;
  if (listOnly || fixed) {
    s.edit.scroll = 0;
  } else {
    // A fixed-width field never scrolls: a full one keeps its cursor on the
    // last cell.
    if (s.item.Type == DI_FIXEDIT && s.edit.cursor >= width) s.edit.cursor = width - 1;
    EditScroll(&s.edit, width);
  }
  // The unchanged colour needs both focus and text, and a fixed-width line does not use it.
  const bool unchanged = focused && s.edit.unchanged && !s.edit.text.empty() &&
                         s.item.Type != DI_FIXEDIT;
  const uint8_t attr = Byte(colours, unchanged ? 2 : 0);
  // The field is cleared in the normal colour first, so the unchanged colour covers only the
  // characters, not the empty rest.
  ConFill(r.Left, r.Top, r.Right, r.Top, ' ', Byte(colours, 0));
  for (int i = 0; i < width; ++i) {
    const size_t at = static_cast<size_t>(s.edit.scroll + i);
    if (at >= s.edit.text.size()) break;
    const unsigned char c = s.item.Type == DI_PSWEDIT ? '*' : static_cast<unsigned char>(s.edit.text[at]);
    ConPut(r.Left + i, r.Top, c, attr);
  }
  // The arrow sits one cell to the right of the item's rectangle and takes no room from the text.
  if (DialogHasDropDown(s)) ConPut(r.Right + 1, r.Top, kArrowDown, Byte(colours, 3));
  if (focused && !listOnly) {
    int cursorX = s.edit.cursor - s.edit.scroll;
    // In a full line of 10 cells the cursor position 10 is drawn on cell 9.
    if (fixed && cursorX > width - 1) cursorX = width - 1;
    ConCursor(r.Left + cursorX, r.Top, true);
  }
}

void DrawButtonLike(const DialogState* d, const DialogItemState& s, uint32_t colours, bool focused) {
  const HostSmallRect r = ItemRect(d, static_cast<int>(&s - d->items.data()));
  const uint8_t attr = Byte(colours, focused ? 2 : 0);
  int x = r.Left;
  std::string open;
  const char* close = "";
  if (s.item.Type == DI_BUTTON) {
    if (!(s.item.Flags & DIF_NOBRACKETS)) {
      open = "[ ";
      close = " ]";
    }
  } else if (s.item.Type == DI_CHECKBOX) {
    // A check box has three states: 2 shows '?', any other nonzero value 'x'.
    const char mark = s.item.Selected == 2 ? '?' : s.item.Selected ? 'x' : ' ';
    open = std::string("[") + mark + "] ";
  } else {
    open = std::string("(") + static_cast<char>(s.item.Selected ? kRadioMark : ' ') + ") ";
  }
  x += ConText(x, r.Top, open, attr);
  // With focus the hot key loses its own colour, so the whole label looks uniform. The limit of
  // 512 means the label is not cut to the item's rectangle.
  x += Label(x, r.Top, s.item, attr, focused ? attr : Byte(colours, 1), 512);
  ConText(x, r.Top, close, attr);
  if (focused) ConCursor(s.item.Type == DI_BUTTON ? r.Left + 2 : r.Left + 1, r.Top, false);
}

void DrawListBox(const DialogState* d, DialogItemState& s, uint32_t colours, bool focused) {
  const HostSmallRect r = ItemRect(d, static_cast<int>(&s - d->items.data()));
  const bool framed = !(s.item.Flags & DIF_LISTNOBOX);
  const int inset = framed ? 1 : 0;
  // The last colour is a constant, so the procedure's answer cannot change it.
  const ListColours c{Byte(colours, 0), Byte(colours, 1), Byte(colours, 2), Byte(colours, 0),
                      kColDialogDisabled};
  // The list has to know its visible rows before they are drawn; a frame takes two, so a framed
  // box 10 rows high shows 8.
  ListNormalize(&s.list, r.Bottom - r.Top + 1 - 2 * inset);
  if (framed) {
    ConFrame(r.Left, r.Top, r.Right, r.Bottom, false, c.box);
    if (s.item.Data[0]) {
      const std::string t = std::string(" ") + s.item.Data + " ";
      ConText(r.Left + (r.Right - r.Left + 1 - static_cast<int>(t.size())) / 2, r.Top, t, c.title);
    }
  }
  ListDrawRows(s.list, r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset, c, true,
               (s.item.Flags & DIF_LISTNOAMPERSAND) != 0);
  if (focused) ConCursor(r.Left, r.Top, false);
}

void DrawUserControl(const DialogState* d, const DialogItemState& s) {
  const HostSmallRect r = ItemRect(d, static_cast<int>(&s - d->items.data()));
  const HostCell* cells = s.item.VBuf;
  // Without a buffer nothing is drawn and the dialog body stays visible.
  if (!cells) return;
  // The row length comes from the item's own coordinates, so the plug-in's buffer must hold width
  // times height cells, row by row. At width 10 the cell at x = 3, y = 2 is number 23.
  const int w = s.item.X2 - s.item.X1 + 1;
  for (int y = 0; y <= s.item.Y2 - s.item.Y1; ++y)
    for (int x = 0; x < w; ++x) {
      const HostCell& c = cells[static_cast<size_t>(y) * w + x];
      ConPut(r.Left + x, r.Top + y, static_cast<unsigned char>(c.Char & 0xFF),
             static_cast<uint8_t>(c.Attributes & 0xFF));
    }
}

void DrawText(const DialogState* d, const DialogItemState& s, uint32_t colours) {
  // A separator finds its own extent from the enclosing box, so the item's rectangle is not used.
  if (s.item.Flags & (DIF_SEPARATOR | DIF_SEPARATOR2)) {
    DrawSeparator(d, s, colours);
    return;
  }
  const HostSmallRect r = ItemRect(d, static_cast<int>(&s - d->items.data()));
  Label(r.Left, r.Top, s.item, Byte(colours, 0), Byte(colours, 1), r.Right - r.Left + 1);
}

}  // namespace

void DialogDraw(DialogState* d) {
  // Returning here leaves dirty as it was, so the repaint is still owed once the locks are gone or
  // the dialog runs.
  if (d->redrawLocks > 0 || !d->running) return;
  DialogLayout(d);
  const bool panel = !(d->flags & FDLG_NODRAWPANEL);
  const bool shadow = panel && !(d->flags & FDLG_NODRAWSHADOW);
  // The layer must also take in the shadow, which reaches two columns right of the dialog and one
  // row below it.
  LayerCover(&d->layer, HostSmallRect{static_cast<int16_t>(d->x1), static_cast<int16_t>(d->y1),
                                      static_cast<int16_t>(d->x2 + (shadow ? 2 : 0)),
                                      static_cast<int16_t>(d->y2 + (shadow ? 1 : 0))});
  DialogSend(d, DN_DRAWDIALOG, 0, 0);
  // The cursor is reset before the items are painted; the focused item may then place it.
  ConCursor(0, 0, false);
  if (panel) {
    const uint8_t body = (d->flags & FDLG_WARNING) ? kColWarning : kColDialog;
    // The procedure receives the default attribute and only the low byte of its answer is used.
    const uint8_t attr = static_cast<uint8_t>(DialogSend(d, DN_CTLCOLORDIALOG, 0, body));
    ConFill(d->x1, d->y1, d->x2, d->y2, ' ', attr);
    if (shadow) ConShadow(d->x1, d->y1, d->x2, d->y2);
  }
  for (size_t i = 0; i < d->items.size(); ++i) {
    // This reference is held across calls into the procedure, so the item vector must not be
    // resized while drawing.
    DialogItemState& s = d->items[i];
    const int id = static_cast<int>(i);
    // A hidden item is skipped before the procedure hears of it. For a visible one an answer of 0
    // suppresses the host's drawing.
    if ((s.item.Flags & DIF_HIDDEN) || !DialogSend(d, DN_DRAWDLGITEM, id, 0)) continue;
    const bool focused = id == d->focus;
    // The answer replaces the whole word, so a procedure that changes one colour must return the
    // other bytes as it got them.
    const uint32_t colours = static_cast<uint32_t>(
        DialogSend(d, DN_CTLCOLORDLGITEM, id, DefaultColours(d, s, focused)));
    switch (s.item.Type) {
      case DI_SINGLEBOX: case DI_DOUBLEBOX: DrawBox(d, s, colours); break;
      case DI_TEXT: case DI_VTEXT: DrawText(d, s, colours); break;
      case DI_EDIT: case DI_FIXEDIT: case DI_PSWEDIT: case DI_COMBOBOX:
        DrawEdit(d, s, colours, focused);
        break;
      case DI_BUTTON: case DI_CHECKBOX: case DI_RADIOBUTTON:
        DrawButtonLike(d, s, colours, focused);
        break;
      case DI_LISTBOX: DrawListBox(d, s, colours, focused); break;
      case DI_USERCONTROL: DrawUserControl(d, s); break;
      default: break;
    }
  }
  d->dirty = false;
}
