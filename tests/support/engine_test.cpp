// The engine test fixture.
#include "engine_test.h"

#include <cstdio>

#include "engine/engine_heap.h"
#include "test_system.h"

void EngineTest::SetUp() {
  folder = TestFolder("engine");
  heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
}

void EngineTest::TearDown() {
  PlatDisarmFaults();
  CloseTable(table);
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  RestoreZone();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string EngineTest::Path(const std::string& name) const { return (folder / name).string(); }

std::string EngineTest::Put(const std::string& name, const Bytes& bytes) const {
  std::string path = Path(name);
  // On Windows a file the engine holds open may refuse this: a fixture that
  // silently kept the old bytes would test something else.
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    ADD_FAILURE() << "cannot write " << path;
    return path;
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
    ADD_FAILURE() << "short write of " << path;
  std::fclose(out);
  return path;
}

Bytes EngineTest::Contents(const std::string& path) const {
  Bytes bytes;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(in);
  }
  return bytes;
}

DbfTable& EngineTest::OpenSpec(const TableSpec& spec, const std::string& name) {
  int code = OpenTable(table, Put(name, TableBytes(spec)).c_str(), 0);
  EXPECT_EQ(code, kOpenReadWrite);
  // Every fixture in the system's own layout must still open in it.
  EXPECT_EQ(table.layout, spec.standard ? kLayoutStandard : kLayoutSystem) << name;
  return table;
}

void SelectField(DbfTable& table, uint32_t index) { table.currentField = FieldAt(table, index); }
