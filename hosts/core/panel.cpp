// The panel: ".." first, then folders, then files, each by name; the
// PanelInfo record points at the panel's own item array, valid until the
// panel is read again. Control answers FALSE for a plug-in handle and for
// commands this host has no panel state for.
#include "hosts/core/panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/core/colours.h"
#include "hosts/core/host_console.h"
#include "hosts/core/host_files.h"
#include "hosts/core/input.h"
#include "hosts/core/table_code_pages.h"
#include "platform/platform.h"

namespace {

struct Panel {
  std::string folder;
  std::vector<FolderEntry> entries;
  std::vector<PluginPanelItem> items;
  int current = 0;
  int top = 0;
};

Panel& ThePanel() {
  static Panel panel;
  return panel;
}

bool Before(const FolderEntry& a, const FolderEntry& b) {
  if ((a.name == "..") != (b.name == "..")) return a.name == "..";
  if (a.folder != b.folder) return a.folder;
  return a.name < b.name;
}

void FillItems(Panel* p) {
  p->items.assign(p->entries.size(), PluginPanelItem{});
  for (size_t i = 0; i < p->entries.size(); ++i) {
    const FolderEntry& e = p->entries[i];
    FAR_FIND_DATA& f = p->items[i].FindData;
    f.dwFileAttributes = e.attributes;
    f.ftLastWriteTime.dwLowDateTime = static_cast<uint32_t>(e.writeTime);
    f.ftLastWriteTime.dwHighDateTime = static_cast<uint32_t>(e.writeTime >> 32);
    f.ftCreationTime = f.ftLastAccessTime = f.ftLastWriteTime;
    f.nFileSizeLow = static_cast<uint32_t>(e.size);
    f.nFileSizeHigh = static_cast<uint32_t>(e.size >> 32);
    std::snprintf(f.cFileName, sizeof f.cFileName, "%s", e.name.c_str());
    p->items[i].NumberOfLinks = 1;
  }
}

void Draw(Panel* p, int rows) {
  const HostConsole& con = Host().console;
  const int w = con.width, h = con.height;
  ConFill(0, 0, w - 1, h - 1, ' ', kColPanel);
  ConFrame(0, 0, w - 1, h - 2, true, kColPanel);
  char folder[4096];
  PlatShownName(p->folder.c_str(), folder, sizeof folder);
  const std::string title = " " + std::string(folder) + " ";
  ConText(std::max((w - static_cast<int>(title.size())) / 2, 1), 0,
          title.substr(0, std::max(w - 2, 0)), kColPanelTitle);
  for (int r = 0; r < rows; ++r) {
    const int i = p->top + r;
    if (i >= static_cast<int>(p->entries.size())) break;
    const FolderEntry& e = p->entries[i];
    const uint8_t attr = i == p->current ? kColPanelCursor : e.folder ? kColPanelFolder : kColPanel;
    ConFill(1, 1 + r, w - 2, 1 + r, ' ', attr);
    char shown[kHostPathMax];
    PlatShownName(e.name.c_str(), shown, sizeof shown);
    ConText(2, 1 + r, std::string(shown).substr(0, std::max(w - 16, 1)), attr);
    const std::string size = e.name == ".." ? "Up" : e.folder ? "Folder" : std::to_string(e.size);
    ConText(w - 3 - static_cast<int>(size.size()), 1 + r, size, attr);
  }
  ConText(0, h - 1, "Enter", kColScreen);
  ConText(6, h - 1, "Open", kColDialogEdit);
  ConText(12, h - 1, "Esc", kColScreen);
  ConText(16, h - 1, "Quit", kColDialogEdit);
  ConCursor(0, 0, false);
}

}  // namespace

void PanelLoad(const char* oemCursorName) {
  Panel& p = ThePanel();
  p.folder = CurrentFolder();
  ListFolder(p.folder, &p.entries);
  std::sort(p.entries.begin(), p.entries.end(), Before);
  FillItems(&p);
  p.current = 0;
  p.top = 0;
  if (oemCursorName)
    for (size_t i = 0; i < p.entries.size(); ++i)
      if (p.entries[i].name == oemCursorName) p.current = static_cast<int>(i);
}

// Reads the folder again (its names in the code page now in use) with the
// cursor on the entry of that file system name.
void ReloadAt(const char* native) {
  PanelLoad(nullptr);
  Panel& p = ThePanel();
  char name[4096];
  for (size_t i = 0; i < p.entries.size(); ++i)
    if (PlatNameToSystem(p.entries[i].name.c_str(), name, sizeof name) && std::strcmp(name, native) == 0)
      p.current = static_cast<int>(i);
}

void PanelRun(const std::function<void()>& open) {
  Panel& p = ThePanel();
  for (;;) {
    const int rows = std::max(Host().console.height - 3, 1);
    const int n = static_cast<int>(p.entries.size());
    p.current = std::clamp(p.current, 0, std::max(n - 1, 0));
    if (p.current < p.top) p.top = p.current;
    if (p.current >= p.top + rows) p.top = p.current - rows + 1;
    Draw(&p, rows);
    const HostEvent ev = InputWait();
    int key = ev.kind == kHostEventKey ? ev.key : 0;
    if (ev.kind == kHostEventMouse && (ev.mouse.dwButtonState & kMouseLeftButton)) {
      const int row = ev.mouse.dwMousePosition.Y - 1;
      if (row >= 0 && row < rows && p.top + row < n) {
        p.current = p.top + row;
        if (ev.mouse.dwEventFlags & kMouseDoubleClick) key = KEY_ENTER;
      }
    }
    switch (key) {
      case KEY_UP: case KEY_MSWHEEL_UP: --p.current; break;
      case KEY_DOWN: case KEY_MSWHEEL_DOWN: ++p.current; break;
      case KEY_PGUP: p.current -= rows - 1; break;
      case KEY_PGDN: p.current += rows - 1; break;
      case KEY_HOME: p.current = 0; break;
      case KEY_END: p.current = n - 1; break;
      case KEY_ESC: case KEY_F10: return;
      case KEY_ENTER: {
        if (n == 0) break;
        const FolderEntry e = p.entries[p.current];
        if (e.folder) {
          const std::string from = p.folder;
          if (ChangeFolder(JoinPath(p.folder, e.name))) {
            PanelLoad(nullptr);
            if (e.name == "..") {  // back on the folder we came from
              const std::string left = from.substr(from.find_last_of("/\\") + 1);
              for (size_t i = 0; i < p.entries.size(); ++i)
                if (p.entries[i].name == left) p.current = static_cast<int>(i);
            }
          }
        } else {
          // The table picks the run's code pages; the names are read again
          // in them (a name's OEM form follows the page), and once more in
          // the settings' pages afterwards.
          char native[4096] = "";
          PlatNameToSystem(e.name.c_str(), native, sizeof native);
          HostChooseCodePages(JoinPath(p.folder, e.name).c_str());
          ReloadAt(native);
          open();
          HostUseSettingsCodePages();
          ReloadAt(native);
        }
        break;
      }
      default: break;
    }
  }
}

int HOST_API HostControl(HANDLE plugin, int command, void* param) {
  if (plugin != INVALID_HANDLE_VALUE || !param) return 0;
  if (command != FCTL_GETPANELINFO && command != FCTL_GETANOTHERPANELINFO) return 0;
  Panel& p = ThePanel();
  PanelInfo* info = static_cast<PanelInfo*>(param);
  std::memset(info, 0, sizeof *info);
  const HostConsole& con = Host().console;
  info->PanelType = PTYPE_FILEPANEL;
  info->PanelRect = HostRect{0, 0, con.width - 1, con.height - 2};
  info->Visible = 1;
  info->Focus = command == FCTL_GETPANELINFO;
  info->ViewMode = 2;
  info->SortMode = 2;
  std::snprintf(info->CurDir, sizeof info->CurDir, "%s", p.folder.c_str());
  if (command == FCTL_GETPANELINFO && !p.items.empty()) {
    info->PanelItems = p.items.data();
    info->ItemsNumber = static_cast<int>(p.items.size());
    info->SelectedItems = &p.items[p.current];
    info->SelectedItemsNumber = 1;
    info->CurrentItem = p.current;
    info->TopPanelItem = p.top;
  }
  return 1;
}
