// The field list of a DBF export and how each value goes across: as stored
// (the new table in the open table's layout), or, when a table in this
// system's layout is written in the standard layout, converted to the form
// other programs read. The plan is made and checked before any file exists;
// a field whose values have no standard form is refused there, never cut.
#pragma once

#include <cstdint>

#include "transfer/export_walk.h"

// How the values of one field are copied.
enum ValueCopy : uint8_t {
  kCopyStored,   // the stored bytes (C, V and Q text converted as chosen)
  kCopyMemo,     // a memo reference: the memo is copied, the field gets its new number
  kCopyText,     // counted C text to blank-padded text
  kCopyInteger,  // a binary N of length 8 to digits right-aligned in 20 places
  kCopyTime,     // a B time to the 8-byte T form of the same local date and time
  kCopyDigitsTime,  // a T of 14 digits to the 8-byte T form of the same date and time
};

// A copied field: where it comes from, where it goes and how.
struct CopiedField {
  const FieldDesc* source;
  const FieldDesc* target;
  uint8_t how;
};

// Stored bytes of fields that lie side by side in both records go in one copy.
struct CopySpan {
  uint32_t from, to, length;
};

// The plan of one export.
struct DbfExportPlan {
  CopiedField* fields;  // run memory
  uint32_t count;
  CopySpan* spans;      // run memory: the stored bytes of the record
  uint32_t spanCount;
  uint16_t nullBytes;   // length of the new _NullFlags field, 0 for none
  uint8_t version;
  bool standard;        // the new table is in the standard layout
  bool memoFields;      // some field is copied as kCopyMemo
  int refusal;          // the message of a refused plan, 0 when it holds
  char refusedField[11];
};

// Builds the field list of out (closed, empty) from the job's columns and
// fills plan. Answers false without memory; a refused plan answers true with
// plan.refusal set (out's fields are then of no use).
bool PlanDbfExport(const ExportRun& run, DbfTable& out, DbfExportPlan& plan);
// The spans of the plan's stored bytes, once out has its offsets (after
// CreateTable); false without memory.
bool PlanCopySpans(DbfExportPlan& plan);
void FreePlan(DbfExportPlan& plan);
// Copies the buffered source record into out's record buffer. Answers 0, or
// a message number for a value that has no form in the new table, whose
// source field goes to *failed (the record is then not to be written). Memo
// fields get the source's bytes; their new numbers are the caller's.
int CopyRecordValues(ExportRun& run, DbfTable& out, const DbfExportPlan& plan, const FieldDesc** failed);
