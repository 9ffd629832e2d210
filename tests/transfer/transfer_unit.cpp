// The direct-call fixture of the import and pack tests.
#include "transfer_unit.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "screen/columns.h"
#include "screen/grid.h"
#include "screen/screen_buffer.h"
#include "screen/title.h"
#include "shell/settings.h"

void TransferUnit::TearDown() {
  PlatDisarmFaults();
  CloseTable(b->table);
  HostUnit::TearDown();
}

void TransferUnit::Write(const std::string& name, const Bytes& bytes) const {
  std::ofstream((folder / name).string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes TransferUnit::Contents(const std::string& name) const {
  std::ifstream in((folder / name).string(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TransferUnit::Open(const TableSpec& spec, const Bytes& memo) {
  Write("t.dbf", TableBytes(spec));
  if (!memo.empty()) Write("t.FPT", memo);
  PutText("MemExt", "DBF:");
  std::snprintf(b->fileName, sizeof b->fileName, "%s", TablePath().c_str());
  ASSERT_EQ(OpenTable(b->table, b->fileName, 0), 0);
  LoadSettings(*b, 0);
  ASSERT_TRUE(BuildColumns(*b));
  UseScreenBlock(*b, NewScreenBlock(80, 25), 80, 25);
  ASSERT_NE(b->screen, nullptr);
  b->rowMap[0] = 1;
  DrawScreen(*b);
}

void TransferUnit::Reopen() {
  PlatDisarmFaults();
  CloseTable(b->table);
  ASSERT_EQ(OpenTable(b->table, b->fileName, 0), 0);
  LoadSettings(*b, 0);
  b->rowMap[0] = 1;
  b->cursorRow = 0;
  ResumeInput();
}

void TransferUnit::Queue(const std::vector<int>& keys) {
  for (int key : keys) {
    HostEvent event{};
    event.kind = kHostEventKey;
    event.key = key;
    pending.push_back(event);
  }
}

std::vector<std::string> TransferUnit::Leftovers() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "t.dbf" && name != "t.FPT" && name != "s.dbf" && name != "s.FPT" && name != "registry.reg")
      names.push_back(name);
  }
  return names;
}
