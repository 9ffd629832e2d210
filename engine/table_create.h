// Creating a new table: building its field list from existing descriptors,
// adding the _NullFlags field the list needs, and writing the header, the
// descriptors and the header tail. The table is then open and empty, ready
// for AppendRecord; CloseTable writes the final record count.
#pragma once

#include <cstdint>

#include "engine/dbf_table.h"

// CreateTable codes.
enum CreateCode : int {
  kCreateDone = 0,
  kCreateAlreadyOpen = 1,
  kCreateWriteError = 2,   // the file cannot be created or written
  kCreateBadFields = 3,    // no bytes in the record, or record/header beyond 65535
  kCreateNoMemory = 4,
};

// Appends a copy of source's type, length, decimals, flags and kept bytes
// under newName (null: the source's name), at most 10 characters, with its
// form in the table's layout and version as they are now (CreateTable decides
// it again). Answers false when no memory is left (nothing is appended).
bool AddFieldCopy(DbfTable& table, const FieldDesc& source, const char* newName);
// Assigns the flag bits and appends a _NullFlags field when any bit was
// needed; answers its length (0: none added or no memory).
uint16_t AddNullFlagsField(DbfTable& table);
// Writes a new table at path (replacing any file) with the version byte and
// the end byte 0x1A after its header; with
// a model, its header bytes 12-27 and header tail are copied. The descriptors
// are written in table.layout, which a standard model sets to the standard
// layout (then the model's code page mark is copied too, and a Visual FoxPro
// table with M or G fields gets the memo bit 0x02 in byte 28); a field other
// than C longer than 255 bytes cannot be standard (kCreateBadFields). Every
// field gets its form in the new table's layout and version.
int CreateTable(DbfTable& table, const char* path, uint8_t version, const DbfTable* model);
