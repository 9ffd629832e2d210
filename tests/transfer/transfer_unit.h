// The fixture of the import and pack tests that call the commands directly:
// a browse state on a table (and memo file) written into the folder, opened
// and drawn as a run has it, with the host core answering the boxes from a
// queue of keys. Files are compared byte for byte before and after.
#pragma once

#include <string>
#include <vector>

#include "host_unit.h"
#include "table_bytes.h"

class TransferUnit : public HostUnit {
 protected:
  void TearDown() override;

  // Writes name (and its memo file when memo is not empty) into the folder.
  void Write(const std::string& name, const Bytes& bytes) const;
  Bytes Contents(const std::string& name) const;
  // Writes t.dbf (and t.FPT), opens it for writing with its memo file as a
  // run does (the memo list "DBF:") and draws the screen.
  void Open(const TableSpec& spec, const Bytes& memo = {});
  // Closes the table and opens t.dbf again (after the files were put back).
  void Reopen();
  // Files of the folder besides the tables, memo files, a CSV source and the
  // registry.
  std::vector<std::string> Leftovers() const;
  std::string TablePath() const { return (folder / "t.dbf").string(); }
};

// Five records, two of them deleted, each with a memo in memo; a nullable
// field, so that the table has a _NullFlags field.
TableSpec MemoTable(MemoBytes& memo);
