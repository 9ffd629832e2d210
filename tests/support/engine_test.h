// The fixture of engine-level tests: a fresh folder with files written from
// fixture bytes, a run heap made current for the engine, and afterwards the
// fault seam disarmed and the process's time zone restored. The fixture's
// table (OpenSpec) is closed at the end.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "platform/platform.h"
#include "table_bytes.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const;
  // Writes bytes to name in the folder (a failure fails the test); answers
  // the path.
  std::string Put(const std::string& name, const Bytes& bytes) const;
  // The file's bytes, read with the standard library.
  Bytes Contents(const std::string& path) const;
  // Writes the table and opens it (read/write); the code must be 0 and the
  // layout the one the TableSpec describes.
  DbfTable& OpenSpec(const TableSpec& spec, const std::string& name = "t.dbf");

  DbfTable table;
  std::filesystem::path folder;
  PlatHeap heap = nullptr;
};

// Makes the field with 0-based index current.
void SelectField(DbfTable& table, uint32_t index);
