// The browse state of the crash cut-off suites.
#include "crash_unit.h"

// Adds the memo list, a table per run and typed keys to HostUnit, and closes the table before
// HostUnit tears down.
void CrashUnit::SetUp() {
  HostUnit::SetUp();
  PutText("MemExt", "DBF:");
}

void CrashUnit::TearDown() {
  CloseTable(b->table);
  HostUnit::TearDown();
}

void CrashUnit::OpenRun(const std::string& name) {
  OpenAsRun(Path(name));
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

void CrashUnit::Type(const std::string& text) {
  // The cast keeps bytes above 127 from becoming negative keys.
  for (char c : text) Queue({static_cast<unsigned char>(c)});
}
