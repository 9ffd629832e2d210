// What the fuzz targets of the writing commands share: the split of one
// input into a control byte, a hostile table and its memo file (put on the
// in-memory volume under both memo names, so that the table's version picks
// its kind), sound tables made by the engine itself, and the check of a file
// a command wrote: it must read back with the engine's own reader. A failed
// check traps, which libFuzzer reports as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/table_layout.h"
#include "memory_volume.h"

// Traps (a finding) when the condition is false, after naming it.
[[noreturn]] inline void Broken(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, condition);
  __builtin_trap();
}
#define Require(condition) ((condition) ? (void)0 : Broken(__FILE__, __LINE__, #condition))

// Input: the control byte, headLength bytes the target reads itself, then
// the table's length (two bytes, little-endian, cut to what follows), the
// table's bytes and the memo file's bytes. Shorter inputs are no case.
struct HostileInput {
  uint8_t control = 0;
  const uint8_t* head = nullptr;
  MemoryVolume::Bytes table;
  MemoryVolume::Bytes memo;
};
bool SplitInput(const uint8_t* data, size_t size, size_t headLength, HostileInput* input);
// Puts name.dbf with name.DBT and name.FPT, on a volume of 1 MiB: a hostile
// next-free counter far past a memo file's end places new memos there, and
// such a write fails as on a full disk instead of making a file of gigabytes.
void PutHostile(MemoryVolume& volume, const std::string& name, const HostileInput& input);

// Runs the engine's own heap for one input (made and destroyed with it).
struct EngineRun {
  EngineRun();
  ~EngineRun();
  PlatHeap heap;
};

// A sound field of a table made by the engine.
struct SoundField {
  const char* name;
  char type;
  uint16_t length;
  uint8_t decimals;
};
// A table the engine makes: the fields listed, or copies of the fields of
// fieldsOf when it is given; header bytes and tail from model when given.
struct SoundTable {
  uint8_t version = 0x03;
  uint8_t layout = kLayoutStandard;  // without a standard model
  std::vector<SoundField> fields;
  const DbfTable* fieldsOf = nullptr;
  const DbfTable* model = nullptr;
  uint32_t records = 0;
  uint32_t seed = 0;
};
// The fields of the standard layout and those of the system's own, of
// every type each holds, under the names the seed tables use.
std::vector<SoundField> StandardFields();
std::vector<SoundField> SystemFields();
// Creates path (and, for a version with memos, its memo file beside it) and
// appends the records: every field takes a text of a small list (picked by
// record, field and seed) through SetFieldText, every other memo field its
// text through StoreMemo, and every third record is flagged deleted. False
// when the engine refuses the fields or the version, or when the table reads
// back in the other layout.
bool MakeSoundTable(const std::string& path, const SoundTable& spec);

// The sound side of an import, picked by the control byte: bits 0-1 its
// fields (0: copies of like's fields in like's version, layout and header
// bytes; 1: copies in the standard layout of the version bits 2-3 pick of
// 0x30, 0x03, 0x8B, 0xF5; 2: StandardFields in the version bits 2-3 pick of
// 0x03, 0x83, 0x8B, 0xF5; 3: SystemFields in 0x30), with records records.
// Copies the engine refuses, or a missing like, fall back to the fixed
// fields. Answers the table made (spec.records its records).
SoundTable MakeChosenTable(const std::string& path, uint8_t control, const DbfTable* like, uint32_t records);

// Opens the hostile table at path as a run opens it (for writing unless
// readOnly, with its memo file); false, with the table closed again, when
// it does not open or not for writing when asked to.
bool OpenHostile(DbfTable& table, const std::string& path, uint8_t readOnly = 0);

// One input of a target on a volume and engine heap of its own: the hostile
// table name.dbf with its memo files and, once opened, the table with what
// its files held then. The table is closed, at the latest, with the case.
struct HostileCase {
  HostileInput input;
  MemoryVolume volume;
  EngineRun engine;
  DbfTable table{};
  std::string memoPath;            // empty without a memo file
  MemoryVolume::Bytes tableBytes;  // name.dbf when it was opened
  MemoryVolume::Bytes memoBytes;   // its memo file then
  uint8_t layout = 0;              // the choice that opens it in its layout then
  ~HostileCase() { CloseTable(table); }
};
// Splits the input (SplitInput) and puts its files (PutHostile); false when
// the input is no case.
bool PutCase(HostileCase& c, const uint8_t* data, size_t size, size_t headLength, const std::string& name);
// PutCase, then opens name.dbf (OpenHostile) and keeps what its files hold;
// false when the input is no case or the table does not open.
bool OpenCase(HostileCase& c, const uint8_t* data, size_t size, size_t headLength, const std::string& name,
              uint8_t readOnly = 0);

// How a file the command wrote must read back.
struct ReadBackRules {
  uint32_t soundFlagsFrom = 1;   // from this record on every flag byte is ' ' or '*' (0: none checked)
  uint32_t memosFrom = 0;        // from this record on every memo reads back (0: none checked)
  bool countHeld = true;         // the header counts no record the file does not hold
  bool countIsFile = true;       // it counts exactly the complete records the file holds
  bool noDeleted = false;        // no record is flagged deleted
  // The layout the command wrote it in (LayoutChoice). A table whose
  // records do not tell the layouts apart opens in the system's own unless
  // told (table_layout.h).
  uint8_t layout = kLayoutForceSystem;
};
// Opens path with the engine in the rules' layout (its memo file too), reads every record and
// renders every field; traps where it does not open or a rule does not
// hold. Answers
// the record count and the records flagged deleted from soundFlagsFrom on
// (from the first when it is 0).
struct ReadBackCounts {
  uint32_t records = 0;
  uint32_t deleted = 0;
};
ReadBackCounts ReadBack(MemoryVolume& volume, const std::string& path, const ReadBackRules& rules);

// The rules for a table a command changed in place, in the layout choice
// given: its flag bytes and counts stay as the hostile file had them.
ReadBackRules InPlaceRules(uint8_t layout);

// The choice that opens a table in the layout it has now.
inline uint8_t ChoiceOf(const DbfTable& table) {
  return table.layout == kLayoutStandard ? kLayoutForceStandard : kLayoutForceSystem;
}

// The record count, header length and record length of a table's bytes.
struct HeaderNumbers {
  uint32_t count = 0;
  uint16_t headerLength = 0;
  uint16_t recordLength = 0;
};
HeaderNumbers NumbersOf(const MemoryVolume::Bytes& table);

// Every file of the volume but the named ones: a command leaves no
// temporary file behind.
std::vector<std::string> OtherFiles(const MemoryVolume& volume, const std::vector<std::string>& kept);
