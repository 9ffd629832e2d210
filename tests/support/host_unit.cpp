// The host-core fixture for direct calls.
#include "host_unit.h"

#include <cstdio>
#include <cstring>

#include "hosts/core/language.h"
#include "hosts/core/startup_info.h"
#include "run/settings.h"
#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/screen_buffer.h"

extern "C" void HOST_API SetStartupInfo(const PluginStartupInfo* info);

std::deque<HostEvent> HostUnit::pending;
std::vector<std::string> HostUnit::waits;
size_t HostUnit::hiddenFrom = SIZE_MAX;

void HostUnit::Queue(const std::vector<int>& keys) {
  for (int key : keys) {
    HostEvent e{};
    e.kind = kHostEventKey;
    e.key = key;
    pending.push_back(e);
  }
}

void HostUnit::QueueForBox(const std::vector<int>& keys) {
  if (keys.empty()) return;
  if (hiddenFrom == SIZE_MAX) hiddenFrom = pending.size();
  Queue(keys);
}

namespace {

void Present(void*, const HostConsole* console) {
  std::string text;
  for (int y = 0; y < console->height; ++y) text += HostUnit::ConsoleRowOf(*console, y) + "\n";
  HostUnit::waits.push_back(text);
}

bool NextEvent(void*, HostEvent* event) {
  if (HostUnit::pending.empty()) return false;
  *event = HostUnit::pending.front();
  HostUnit::pending.pop_front();
  size_t& hidden = HostUnit::hiddenFrom;
  if (hidden != SIZE_MAX) hidden = hidden == 0 ? SIZE_MAX : hidden - 1;
  return true;
}

int Pending(void*) {
  const size_t visible = HostUnit::pending.size() < HostUnit::hiddenFrom ? HostUnit::pending.size() : HostUnit::hiddenFrom;
  return static_cast<int>(visible);
}

}  // namespace

std::string HostUnit::ConsoleRowOf(const HostConsole& console, int y) {
  std::string row;
  for (int x = 0; x < console.width; ++x) row += static_cast<char>(console.cells[y * console.width + x].Char);
  return row;
}

void HostUnit::ResumeInput() {
  HostFrontEnd frontEnd{};
  frontEnd.present = Present;
  frontEnd.nextEvent = NextEvent;
  frontEnd.pendingEvents = Pending;
  HostInstallFrontEnd(&frontEnd, 80, 25);
}

void HostUnit::SetUp() {
  BrowseUnit::SetUp();
  pending.clear();
  hiddenFrom = SIZE_MAX;
  waits.clear();
  ResumeInput();
  StartupInfoFill(&info, &functions, TABULOR_PLUGIN_MODULE);
  SetStartupInfo(&info);
  LanguageLoad(TABULOR_PLUGIN_MODULE, "English");
  b->screenWidth = 80;
  b->bottomRow = 24;
  std::memcpy(b->colours, kDefaultColours, sizeof b->colours);
}

void HostUnit::TearDown() {
  HostShutdown();
  BrowseUnit::TearDown();
}

std::string HostUnit::Row(int y) const { return ConsoleRowOf(*HostGetConsole(), y); }

void HostUnit::OpenAsRun(const std::string& path) {
  std::snprintf(b->fileName, sizeof b->fileName, "%s", path.c_str());
  ASSERT_EQ(OpenTable(b->table, b->fileName, 0), 0);
  LoadSettings(*b, 0);
  ASSERT_TRUE(BuildColumns(*b));
  UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
  ASSERT_NE(b->screen, nullptr);
  b->rowMap[0] = 1;
  b->cursorRow = 0;
  DrawScreen(*b);
}
