// A plug-in used only by the terminal program's end-to-end test: one dialog
// that shows, as text a test can read off the terminal, the command text it
// was opened with, the last key code, mouse click and console size the host
// delivered, and the results of the editor, the clipboard and a message box.
// A cell grid of all 16 colours and some box-drawing characters shows the
// rendering. It reaches the host only through the startup record, and the
// console's input events through the platform layer (as a progress meter's
// Esc check does).
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "shell/host_api.h"

#define ECHO_EXPORT __attribute__((visibility("default")))

namespace {

PluginStartupInfo info;
FarStandardFunctions functions;

enum Item : int {
  kFrame, kKeyLine, kMouseLine, kConsoleLine, kResultLine, kColours, kEdit, kItemCount
};
constexpr int kColoursWidth = 16;
constexpr int kColoursHeight = 2;
HostCell colourCells[kColoursWidth * kColoursHeight];

// Box drawing, shades and a block in the OEM code page (the same bytes in 437
// and 866).
constexpr unsigned char kBoxBytes[kColoursWidth] = {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9,
                                                     0xC5, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8,
                                                     0xBC, 0xB0, 0xB1, 0xDB};

void SetItemText(HANDLE dialog, int id, const char* text) {
  FarDialogItem item;
  info.SendDlgMessage(dialog, DM_GETDLGITEM, id, reinterpret_cast<HostLong>(&item));
  std::snprintf(item.Data, sizeof item.Data, "%s", text);
  info.SendDlgMessage(dialog, DM_SETDLGITEM, id, reinterpret_cast<HostLong>(&item));
  info.SendDlgMessage(dialog, DM_REDRAW, 0, 0);
}

// Writes a two-line file, lets the user edit it, and reads its first line
// back, as a memo edit does.
void EditFile(HANDLE dialog) {
  char name[kHostPathMax] = {};
  if (functions.MkTemp(name, "echo") == nullptr) return SetItemText(dialog, kResultLine, "no temp");
  if (FILE* f = std::fopen(name, "wb")) {
    std::fputs("alpha\r\nbeta \xC4\r\n", f);
    std::fclose(f);
  }
  const int result = info.Editor(name, "Echo\xC4title", 0, 0, -1, -1, 0x208, 0, 1);
  char line[128] = "(file gone)";
  if (FILE* f = std::fopen(name, "rb")) {
    if (std::fgets(line, sizeof line, f) == nullptr) line[0] = 0;
    line[std::strcspn(line, "\r\n")] = 0;
    std::fclose(f);
  }
  char text[200];
  std::snprintf(text, sizeof text, "editor %d: %s", result, line);
  SetItemText(dialog, kResultLine, text);
}

// Polls the console's input for Esc, as a long-running command does, for at
// most five seconds.
void PollForEsc(HANDLE dialog) {
  SetItemText(dialog, kResultLine, "polling");
  info.Text(0, 0, 0, nullptr);  // show it now: no dialog loop runs meanwhile
  const uint32_t start = PlatTickCount();
  while (PlatTickCount() - start < 5000) {
    PlatInputEvent events[8];
    const int n = PlatConsolePendingEvents() > 0 ? PlatConsoleReadEvents(events, 8) : 0;
    for (int i = 0; i < n; ++i) {
      if (events[i].eventType == kKeyEvent && events[i].keyDown && events[i].virtualKey == 27) {
        return SetItemText(dialog, kResultLine, "esc seen");
      }
    }
    PlatYield();
  }
  SetItemText(dialog, kResultLine, "no esc");
}

HostLong HOST_API EchoProc(HANDLE dialog, int message, int param1, HostLong param2) {
  char text[200];
  switch (message) {
    case DN_KEY: {
      const int key = static_cast<int>(param2);
      char name[64] = "";
      if (functions.FarKeyToName != nullptr) functions.FarKeyToName(key, name, sizeof name);
      std::snprintf(text, sizeof text, "key 0x%08X %s", static_cast<unsigned>(key), name);
      SetItemText(dialog, kKeyLine, text);
      if (key == KEY_F4) {
        EditFile(dialog);
        return 1;
      }
      if (key == (KEY_CTRL | 'C')) {
        functions.CopyToClipboard("echo \xC4 clip");
        SetItemText(dialog, kResultLine, "clipboard set");
        return 1;
      }
      if (key == KEY_F7) {
        PollForEsc(dialog);
        return 1;
      }
      if (key == KEY_F9) {
        const char* lines = "Echo question\nPick one\n\x01\nYes\nNo";
        const int answer = info.Message(info.ModuleNumber, FMSG_ALLINONE, nullptr,
                                        reinterpret_cast<const char* const*>(lines), 0, 2);
        std::snprintf(text, sizeof text, "message %d", answer);
        SetItemText(dialog, kResultLine, text);
        return 1;
      }
      return 0;
    }
    case DN_MOUSECLICK: {
      const HostMouseEvent* m = reinterpret_cast<const HostMouseEvent*>(param2);
      std::snprintf(text, sizeof text, "mouse %d at %d,%d buttons %X flags %X", param1,
                    m->dwMousePosition.X, m->dwMousePosition.Y,
                    static_cast<unsigned>(m->dwButtonState),
                    static_cast<unsigned>(m->dwEventFlags));
      SetItemText(dialog, kMouseLine, text);
      return param1 == kColours ? 1 : 0;
    }
    case DN_RESIZECONSOLE: {
      const HostCoord* size = reinterpret_cast<const HostCoord*>(param2);
      std::snprintf(text, sizeof text, "console %dx%d", size->X, size->Y);
      SetItemText(dialog, kConsoleLine, text);
      return 1;
    }
    default:
      return info.DefDlgProc(dialog, message, param1, param2);
  }
}

void RunDialog(const char* title) {
  for (int x = 0; x < kColoursWidth; ++x) {
    colourCells[x] = HostCell{'#', static_cast<uint16_t>(x)};
    colourCells[kColoursWidth + x] = HostCell{kBoxBytes[x], static_cast<uint16_t>((x << 4) | 0x0F)};
  }
  FarDialogItem items[kItemCount];
  std::memset(items, 0, sizeof items);
  const int layout[kItemCount][5] = {
      {DI_DOUBLEBOX, 0, 0, 59, 13}, {DI_TEXT, 2, 2, 0, 2},  {DI_TEXT, 2, 3, 0, 3},
      {DI_TEXT, 2, 4, 0, 4},        {DI_TEXT, 2, 5, 0, 5},  {DI_USERCONTROL, 2, 7, 17, 8},
      {DI_EDIT, 2, 10, 40, 10},
  };
  for (int i = 0; i < kItemCount; ++i) {
    items[i].Type = layout[i][0];
    items[i].X1 = layout[i][1];
    items[i].Y1 = layout[i][2];
    items[i].X2 = layout[i][3];
    items[i].Y2 = layout[i][4];
  }
  std::snprintf(items[kFrame].Data, sizeof items[kFrame].Data, "Echo: %s", title);
  std::strcpy(items[kKeyLine].Data, "key -");
  std::strcpy(items[kMouseLine].Data, "mouse -");
  std::strcpy(items[kConsoleLine].Data, "console -");
  std::strcpy(items[kResultLine].Data, "result -");
  items[kColours].VBuf = colourCells;
  items[kEdit].Focus = 1;
  const int exit = info.DialogEx(info.ModuleNumber, 0, 0, 59, 13, nullptr, items, kItemCount, 0,
                                 FDLG_SMALLDIALOG | FDLG_NODRAWPANEL, EchoProc, 0);
  char text[700];
  std::snprintf(text, sizeof text, "Echo closed\nexit %d text [%s]\nOK", exit, items[kEdit].Data);
  info.Message(info.ModuleNumber, FMSG_ALLINONE, nullptr,
               reinterpret_cast<const char* const*>(text), 0, 1);
}

}  // namespace

extern "C" {

ECHO_EXPORT int HOST_API GetMinFarVersion() { return kMinHostVersion; }

ECHO_EXPORT void HOST_API SetStartupInfo(const PluginStartupInfo* startup) {
  info = *startup;
  functions = *startup->FSF;
  info.FSF = &functions;
}

ECHO_EXPORT void HOST_API GetPluginInfo(PluginInfo* plugin) {
  static const char* const kStrings[] = {"Echo"};
  plugin->StructSize = sizeof(PluginInfo);
  plugin->PluginMenuStrings = kStrings;
  plugin->PluginMenuStringsNumber = 1;
  plugin->PluginConfigStrings = kStrings;
  plugin->PluginConfigStringsNumber = 1;
  plugin->CommandPrefix = kStrings[0];
}

ECHO_EXPORT HANDLE HOST_API OpenPlugin(int openFrom, intptr_t item) {
  if (openFrom == OPEN_COMMANDLINE) {
    RunDialog(reinterpret_cast<const char*>(item));
  } else if (openFrom == OPEN_PLUGINSMENU) {
    PanelInfo panel;
    char title[300] = "panel ?";
    if (info.Control(INVALID_HANDLE_VALUE, FCTL_GETPANELINFO, &panel) && panel.ItemsNumber > 0) {
      std::snprintf(title, sizeof title, "panel %s",
                    panel.PanelItems[panel.CurrentItem].FindData.cFileName);
    }
    RunDialog(title);
  }
  return INVALID_HANDLE_VALUE;
}

ECHO_EXPORT int HOST_API Configure(int item) {
  char text[100];
  std::snprintf(text, sizeof text, "Echo configuration\nitem %d\nOK", item);
  info.Message(info.ModuleNumber, FMSG_ALLINONE, nullptr,
               reinterpret_cast<const char* const*>(text), 0, 1);
  return 1;
}

}  // extern "C"
