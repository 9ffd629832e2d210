// The values the text, HTML and CSV writers write, one column at a time: the
// kind of each column fixed when the run begins, and the value of the
// buffered record as that kind shows it. Numbers are trimmed; texts keep
// their leading blanks and lose the blanks that only pad the field; D and T
// values go through the job's masks (CSV: the ISO forms unless the job says
// masks); memo texts are read from the memo file (bounded for text and HTML,
// a chunk at a time for CSV); a null is the word Null (text, HTML) or empty
// (CSV); text is converted as the job says.
#pragma once

#include <cstdint>
#include <string_view>

#include "transfer/export_walk.h"

enum ValueKind : uint8_t {
  kValueText,      // C, V, Q
  kValueNumber,    // N, F, I, Y, B numbers and times, and anything else shown right-aligned
  kValueDate,      // D
  kValueDateTime,  // T
  kValueLogical,   // L
  kValueMemo,      // M
  kValueBinary,    // G, P, a dBase B: a binary object, written empty in CSV
  kValueNone,      // no field
};

// How a column's values are read. The readings other than kReadGeneral read
// the record's bytes straight, for the field forms most tables are made of;
// each gives exactly what the general path (FieldText and the kind's rules)
// gives.
enum ValueReading : uint8_t {
  kReadGeneral = 0,
  kReadCounted,     // C of this system's layout, no conversion: the characters its count says
  kReadPadded,      // C of the standard layout, no conversion: the bytes before the padding blanks
  kReadDigits,      // N or F as text: the bytes without the blanks around them
  kReadMaskedDate,  // D through a mask (text, HTML, CSV without ISO dates)
  kReadIsoDate,     // D in ISO form (CSV); this and the later readings are DirectValue's
  kReadLogical,     // L (T or F in CSV)
  kReadInt32,       // I
  kReadInt64,       // N of length 8 in this system's layout
  kReadCurrency,    // Y: the integer in ten-thousandths
  kReadTime,        // B of this system's layout: the local time of its seconds
};

// The kind of a field's values, by its stored form (null: kValueNone).
uint8_t ValueKindOf(const FieldDesc* field);
// True for the kinds a fixed-width text right-aligns.
inline bool IsRightAligned(uint8_t kind) { return kind == kValueNumber; }

// The run's buffers for the values: a text as long as a field text or the
// memo bound, and a memo block; and each column's way of reading its values
// (the common field forms straight from the record's bytes). False without memory
// (the run failed).
bool BeginValues(ExportRun& run);
void EndValues(ExportRun& run);

// The value of a column in the buffered record, in run memory valid until
// the next call. A memo that cannot be read fails the run (the note names
// the record and the field) and answers "".
std::string_view ColumnValue(ExportRun& run, const RunColumn& column);

// True when the field's null bit is set in the buffered record.
inline bool IsNullValue(const DbfTable& t, const FieldDesc& f) {
  return f.nullMask != 0 && t.nullFlags != nullptr && (t.nullFlags[f.nullByte] & f.nullMask) != 0;
}
// The CSV writer's shortcut for the values that are digits and signs (I, Y,
// N of length 8, an ISO date, a logical, a B time), which need neither
// quotes nor encoding: the
// value of a column of a direct reading, not null, written into out
// (kDirectRoom bytes); answers its length, or -1 when this value goes
// through ColumnValue (a stored date or time that is none).
inline constexpr uint32_t kDirectRoom = 32;
inline bool HasDirectReading(const RunColumn& column) { return column.reading >= kReadIsoDate; }
int DirectValue(ExportRun& run, const RunColumn& column, char* out);

// The memo text of a column, a chunk at a time (CSV): Begin answers false
// when the run failed; Next answers the next chunk, empty at the end or
// when the run failed.
struct MemoChunks {
  uint64_t offset;  // of the next byte in the memo file
  uint64_t left;    // bytes still to come
};
bool BeginMemoChunks(ExportRun& run, const RunColumn& column, MemoChunks& chunks);
std::string_view NextMemoChunk(ExportRun& run, const RunColumn& column, MemoChunks& chunks);

// The widest text a value of the column can have in a fixed-width text
// line: a number is never cut, so its piece is at least this wide.
uint32_t WidestValue(ExportRun& run, const RunColumn& column);
