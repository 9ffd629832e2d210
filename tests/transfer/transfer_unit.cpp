// The direct-call fixture of the import and pack tests.
#include "transfer_unit.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "run/settings.h"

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
  OpenAsRun(TablePath());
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

std::vector<std::string> TransferUnit::Leftovers() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "t.dbf" && name != "t.FPT" && name != "s.dbf" && name != "s.FPT" && name != "s.csv" &&
        name != "registry.reg")
      names.push_back(name);
  }
  return names;
}

TableSpec MemoTable(MemoBytes& memo) {
  TableSpec spec;
  spec.version = 0x30;
  spec.fields = {{"NAME", 'C', 12}, {"QTY", 'N', 5, 0, 0x02}, {"NOTE", 'M', 4}, NullFlagsSpec(1)};
  spec.tail = Bytes(264, 0);
  spec.tail[0] = 0x0D;
  for (int i = 1; i <= 5; ++i) {
    const uint32_t block = memo.Add("memo of record " + std::to_string(i));
    RecordBytes r;
    if (i == 2 || i == 4) r.Deleted();
    spec.records.push_back(r.CText("Name " + std::to_string(i), 12).Text(std::to_string(i), 5).I32(block).Raw({0}));
  }
  return spec;
}
