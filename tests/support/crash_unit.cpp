// The browse state of the crash cut-off suites.
#include "crash_unit.h"

#include <cstdio>

#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/settings.h"

void CrashUnit::SetUp() {
  HostUnit::SetUp();
  PutText("MemExt", "DBF:");
}

void CrashUnit::TearDown() {
  CloseTable(b->table);
  HostUnit::TearDown();
}

void CrashUnit::OpenRun(const std::string& name) {
  std::snprintf(b->fileName, sizeof b->fileName, "%s", Path(name).c_str());
  ASSERT_EQ(OpenTable(b->table, b->fileName, 0), 0);
  LoadSettings(*b, 0);
  ASSERT_TRUE(BuildColumns(*b));
  UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
  ASSERT_NE(b->screen, nullptr);
  b->rowMap[0] = 1;
  b->cursorRow = 0;
  DrawScreen(*b);
  ResumeInput();
}

void CrashUnit::CloseRun() {
  CloseTable(b->table);
  b->marks = nullptr;
  b->markedCount = 0;
  b->markCapacity = 0;
  b->markedOnly = 0;
  pending.clear();
}

void CrashUnit::Queue(const std::vector<int>& keys) {
  for (int key : keys) {
    HostEvent event{};
    event.kind = kHostEventKey;
    event.key = key;
    pending.push_back(event);
  }
}

void CrashUnit::Type(const std::string& text) {
  for (char c : text) Queue({static_cast<unsigned char>(c)});
}
