// Assembling the startup record, and the small host functions. Text with a
// null string shows the console (the plug-in's flush); SaveScreen answers a
// handle that RestoreScreen puts back and frees.
#include "hosts/core/startup_info.h"

#include <cstring>
#include <vector>

#include "hosts/core/boxes.h"
#include "hosts/core/host_code_tables.h"
#include "hosts/core/host_console.h"
#include "hosts/core/dialog.h"
#include "hosts/core/editor.h"
#include "hosts/core/help.h"
#include "hosts/core/input.h"
#include "hosts/core/language.h"
#include "hosts/core/panel.h"
#include "hosts/core/standard_functions.h"

namespace {

struct SavedScreen {
  int x1, y1, x2, y2;
  std::vector<HostCell> cells;
};

HANDLE HOST_API SaveScreen(int x1, int y1, int x2, int y2) {
  const HostConsole& con = Host().console;
  if (x2 < 0 || x2 >= con.width) x2 = con.width - 1;
  if (y2 < 0 || y2 >= con.height) y2 = con.height - 1;
  x1 = x1 < 0 ? 0 : x1;
  y1 = y1 < 0 ? 0 : y1;
  SavedScreen* s = new SavedScreen{x1, y1, x2, y2, {}};
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) s->cells.push_back(con.cells[static_cast<size_t>(y) * con.width + x]);
  return s;
}

void HOST_API RestoreScreen(HANDLE h) {
  SavedScreen* s = static_cast<SavedScreen*>(h);
  if (!s) return;
  size_t i = 0;
  for (int y = s->y1; y <= s->y2; ++y)
    for (int x = s->x1; x <= s->x2; ++x, ++i)
      ConPut(x, y, static_cast<unsigned char>(s->cells[i].Char), static_cast<uint8_t>(s->cells[i].Attributes));
  delete s;
}

int HOST_API GetDirList(const char*, PluginPanelItem** items, int* count) {
  if (items) *items = nullptr;
  if (count) *count = 0;
  return 0;
}
int HOST_API GetPluginDirList(intptr_t, HANDLE, const char*, PluginPanelItem** items, int* count) {
  return GetDirList(nullptr, items, count);
}
void HOST_API FreeDirList(const PluginPanelItem*) {}

bool Match(const char* p, const char* s) {
  for (; *p; ++p, ++s) {
    if (*p == '*') {
      for (;; ++s) {
        if (Match(p + 1, s)) return true;
        if (!*s) return false;
      }
    }
    if (!*s) return false;
    if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
      return false;
  }
  return !*s;
}

int HOST_API CmpName(const char* pattern, const char* name, int skipPath) {
  if (!pattern || !name) return 0;
  if (skipPath)
    for (const char* p = name; *p; ++p)
      if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  return Match(pattern, name) ? 1 : 0;
}

void HOST_API Text(int x, int y, int colour, const char* text) {
  if (!text) {
    ConPresent();
    return;
  }
  ConText(x, y, text, static_cast<uint8_t>(colour));
}

int HOST_API EditorControl(int, void*) { return 0; }
int HOST_API ViewerControl(int, void*) { return 0; }

intptr_t HOST_API AdvControl(intptr_t, int command, void* param) {
  switch (command) {
    case 0:  // ACTL_GETFARVERSION
      if (param) *static_cast<uint32_t*>(param) = kHostVersion;
      return kHostVersion;
    case 2: {  // ACTL_GETSYSWORDDIV
      const char* div = " ~!%^&*()+|{}:\"<>?`-=\\[];',./";
      if (param) std::strcpy(static_cast<char*>(param), div);
      return static_cast<intptr_t>(std::strlen(div));
    }
    case 3: return InputWaitKey();  // ACTL_WAITKEY
    case 10: return 1;              // ACTL_GETWINDOWCOUNT
    default: return 0;
  }
}

}  // namespace

void StartupInfoFill(PluginStartupInfo* info, FarStandardFunctions* fsf, const char* oemModulePath) {
  StandardFunctionsFill(fsf);
  std::memset(info, 0, sizeof *info);
  info->StructSize = sizeof *info;
  std::snprintf(info->ModuleName, sizeof info->ModuleName, "%s", oemModulePath);
  info->ModuleNumber = kPluginNumber;
  info->RootKey = "Software\\Far\\Plugins";
  info->Menu = HostMenu;
  info->Dialog = HostDialog;
  info->Message = HostMessage;
  info->GetMsg = HostGetMsg;
  info->Control = HostControl;
  info->SaveScreen = SaveScreen;
  info->RestoreScreen = RestoreScreen;
  info->GetDirList = GetDirList;
  info->GetPluginDirList = GetPluginDirList;
  info->FreeDirList = FreeDirList;
  info->Viewer = HostViewer;
  info->Editor = HostEditor;
  info->CmpName = CmpName;
  info->CharTable = HostCharTable;
  info->Text = Text;
  info->EditorControl = EditorControl;
  info->FSF = fsf;
  info->ShowHelp = HostShowHelp;
  info->AdvControl = AdvControl;
  info->InputBox = HostInputBox;
  info->DialogEx = HostDialogEx;
  info->SendDlgMessage = HostSendDlgMessage;
  info->DefDlgProc = HostDefDlgProc;
  info->ViewerControl = ViewerControl;
}
