// Menu: FarMenuItem entries (the selected flag picks the starting entry,
// separators are skipped), FMENU_WRAPMODE, a maximum height with
// scrolling, title and bottom text, help topic and break keys. The answer
// is the chosen index, -1 when cancelled or given no entries.
#include <cstring>

#include "hosts/core/boxes.h"
#include "hosts/core/colours.h"
#include "hosts/core/list_window.h"

int HOST_API HostMenu(intptr_t, int x, int y, int maxHeight, uint32_t flags, const char* title,
                      const char* bottom, const char* helpTopic, const int* breakKeys,
                      int* breakCode, const FarMenuItem* items, int count) {
  if (breakCode) *breakCode = -1;
  if (!items || count <= 0) return -1;
  ListWindow w;
  w.x = x;
  w.y = y;
  w.maxRows = maxHeight;
  w.wrap = flags & FMENU_WRAPMODE;
  w.showAmpersand = flags & FMENU_SHOWAMPERSAND;
  w.title = title ? title : "";
  w.bottom = bottom ? bottom : "";
  w.helpTopic = helpTopic;
  w.breakKeys = breakKeys;
  w.breakCode = breakCode;
  w.colours = ListColours{kColMenu, kColMenuSelected, kColMenuBox, kColMenuBox, kColMenuDisabled};
  for (int i = 0; i < count; ++i) {
    ListEntry e;
    e.text.assign(items[i].Text, strnlen(items[i].Text, sizeof items[i].Text));
    e.separator = items[i].Separator != 0;
    e.check = items[i].Checked ? ((items[i].Checked & 0xFFFF) > 1 ? items[i].Checked & 0xFF : 1) : 0;
    if (items[i].Selected && w.list.pos < 0 && !e.separator) w.list.pos = i;
    w.list.entries.push_back(e);
  }
  if (w.list.pos < 0) w.list.pos = 0;
  return ListWindowRun(&w);
}
