// Reading a CSV file (RFC 4180) a record at a time, as the CSV import does:
// values separated by one byte, a value in quotes may hold the separator,
// CR, LF and doubled quotes; a record ends at CR LF, LF or CR outside
// quotes; a quote that closes a value before other characters is taken as
// python's csv module takes it (the rest joins the value). Empty lines are
// no records. The file is read in 64 KiB blocks; a record may be as long as
// memory allows.
//
// And the text of the file: UTF-8 (a byte-order mark is skipped) or the
// bytes of the table's code page. DetectCsv tells which from the bytes when
// the caller does not know, and the separator from the first line: the one
// of ',' ';' and tab it holds most often outside quotes (',' when none).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

enum CsvRead : int {
  kCsvRecord = 1,     // a record is in the reader
  kCsvEnd = 0,        // no more records
  kCsvOpenQuote = -1, // the file ends inside a quoted value
  kCsvReadFailed = -2,
  kCsvNoMemory = -3,
};

struct CsvReader {
  PlatFile file;
  uint64_t offset;     // of the next block in the file
  uint8_t* block;      // 64 KiB
  uint32_t length;     // bytes in block
  uint32_t at;         // next byte in block
  bool ended;          // the file is read to its end
  uint8_t separator;
  // The record: its values' bytes one after another, and where each ends.
  char* text;
  uint32_t textUsed, textCapacity;
  uint32_t* ends;
  uint32_t count, endsCapacity;
  uint32_t line;       // line number of the record's first line (1-based)
  uint32_t nextLine;   // line number of the next byte
};

// Opens path for reading from its start (after a UTF-8 byte-order mark);
// false when it cannot be opened or memory runs out.
bool CsvOpen(CsvReader& r, const char* path, uint8_t separator);
// Reads the next record.
int CsvNext(CsvReader& r);
// Value i of the record (i < r.count).
std::string_view CsvValue(const CsvReader& r, uint32_t i);
// Bytes of the file read so far, and the file's size.
inline uint64_t CsvPosition(const CsvReader& r) { return r.offset - r.length + r.at; }
uint64_t CsvSize(const CsvReader& r);
// Starts again at the first record.
bool CsvRewind(CsvReader& r);
void CsvClose(CsvReader& r);

struct CsvShape {
  bool utf8;          // the bytes are UTF-8 (a byte-order mark, or no byte that is not UTF-8)
  uint8_t separator;  // of the first line
};
// Reads the file once; false when it cannot be read.
bool DetectCsv(const char* path, CsvShape* shape);
