// The CSV reader: a small state machine over the file's bytes, a block at a
// time, with the record's values gathered in run memory that grows.
#include "transfer/csv_reader.h"

#include <cstring>

#include "engine/checked_io.h"
#include "engine/engine_heap.h"

namespace {

// Turns a CSV file into records using one reusable block and two growing arrays. NextByte refills
// the block and hands out single bytes, and CsvNext sorts them into values: their bytes run
// together in text, and ends holds where each stops. CsvValue slices a value out of these arrays,
// so its view lasts only until the next CsvNext, which overwrites them. DetectCsv makes its own
// pass through the same byte source to judge encoding and separator before a real read.
constexpr uint32_t kBlock = 64 * 1024;
constexpr uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};

// Doubles a run-memory array until it holds `need` items.
template <typename T>
bool Grow(T*& items, uint32_t& capacity, uint32_t need) {
  if (need <= capacity) return true;
  // Counted in 64 bits so that doubling cannot wrap: a capacity of 256 with a need of 257 gives
  // 512. On failure the old array and capacity stay as they were.
  uint64_t grown = capacity ? capacity : 256;
  while (grown < need) grown *= 2;
  if (grown > UINT32_MAX / sizeof(T)) return false;
  T* bigger = static_cast<T*>(EngineAlloc(static_cast<size_t>(grown) * sizeof(T)));
  if (!bigger) return false;
  if (items) std::memcpy(bigger, items, static_cast<size_t>(capacity) * sizeof(T));
  EngineFree(items);
  items = bigger;
  capacity = static_cast<uint32_t>(grown);
  return true;
}

// The next byte, or -1 at the end of the file (-2 after a read failure).
int NextByte(CsvReader& r) {
  if (r.at == r.length) {
    if (r.ended) return -1;
    uint64_t size = 0;
    if (!FileLength(r.file, &size)) return -2;
    // The size is asked for again at each refill; a file now shorter than offset counts as ended.
    const uint64_t left = size > r.offset ? size - r.offset : 0;
    r.length = left < kBlock ? static_cast<uint32_t>(left) : kBlock;
    r.at = 0;
    if (r.length == 0) {
      r.ended = true;
      return -1;
    }
    if (!ReadAllAt(r.file, r.offset, r.block, r.length)) return -2;
    r.offset += r.length;
  }
  return r.block[r.at++];
}

// The byte after the current one, without taking it (-1 at the end).
int PeekByte(CsvReader& r) {
  const int c = NextByte(r);
  // Stepping back works across a refill too: the new block is loaded, at becomes 1 and returns to
  // 0. The caller must already hold the current byte, since its block may be gone.
  if (c >= 0) --r.at;
  return c;
}

bool PutByte(CsvReader& r, uint8_t c) {
  if (!Grow(r.text, r.textCapacity, r.textUsed + 1)) return false;
  r.text[r.textUsed++] = static_cast<char>(c);
  return true;
}

bool EndValue(CsvReader& r) {
  if (!Grow(r.ends, r.endsCapacity, r.count + 1)) return false;
  r.ends[r.count++] = r.textUsed;
  return true;
}

// Takes the LF after a CR; counts the line.
void LineEnd(CsvReader& r, int c) {
  if (c == '\r' && PeekByte(r) == '\n') NextByte(r);
  ++r.nextLine;
}

bool StartFile(CsvReader& r) {
  r.offset = 0;
  r.length = r.at = 0;
  r.ended = false;
  r.nextLine = 1;
  uint8_t head[3] = {};
  uint32_t got = 0;
  if (!ReadAt(r.file, 0, head, 3, &got)) return false;
  if (got == 3 && std::memcmp(head, kBom, 3) == 0) r.offset = 3;
  return true;
}

}  // namespace

bool CsvOpen(CsvReader& r, const char* path, uint8_t separator) {
  // Overwrites the reader without freeing anything, so one still open must be closed first.
  r = CsvReader{};
  r.separator = separator;
  r.file = PlatFileOpen(path, kFileRead | kShareRead | kSequentialScan);
  if (r.file == kNoFile) return false;
  r.block = static_cast<uint8_t*>(EngineAlloc(kBlock));
  if (r.block && StartFile(r)) return true;
  CsvClose(r);
  return false;
}

bool CsvRewind(CsvReader& r) { return StartFile(r); }

uint64_t CsvSize(const CsvReader& r) {
  uint64_t size = 0;
  return FileLength(r.file, &size) ? size : 0;
}

int CsvNext(CsvReader& r) {
  r.textUsed = 0;
  r.count = 0;
  r.line = r.nextLine;
  int c = NextByte(r);
  // Empty lines are no records.
  while (c == '\r' || c == '\n') {
    LineEnd(r, c);
    r.line = r.nextLine;
    c = NextByte(r);
  }
  // Only the end is answered here; a read failure (-2) goes on to the check in the loop.
  if (c == -1) return kCsvEnd;
  for (;;) {
    if (c == -2) return kCsvReadFailed;
    if (c == '"') {
      // A quoted value, up to the quote that is not doubled.
      for (;;) {
        c = NextByte(r);
        if (c == -1) return kCsvOpenQuote;
        if (c == -2) return kCsvReadFailed;
        if (c == '"') {
          if (PeekByte(r) != '"') break;
          NextByte(r);
        } else if (c == '\n' || (c == '\r' && PeekByte(r) != '\n')) {
          // CR LF inside quotes is counted once, at its LF; a lone CR counts by itself.
          ++r.nextLine;
        }
        if (!PutByte(r, static_cast<uint8_t>(c))) return kCsvNoMemory;
      }
      c = NextByte(r);
    }
    // The unquoted value, or what follows a closing quote.
    while (c >= 0 && c != r.separator && c != '\r' && c != '\n') {
      if (!PutByte(r, static_cast<uint8_t>(c))) return kCsvNoMemory;
      c = NextByte(r);
    }
    if (c == -2) return kCsvReadFailed;
    if (!EndValue(r)) return kCsvNoMemory;
    if (c != r.separator) break;
    // After a separator another value always follows, even at the end of the file: "a," gives "a"
    // and an empty value.
    c = NextByte(r);
  }
  if (c >= 0) LineEnd(r, c);
  return kCsvRecord;
}

std::string_view CsvValue(const CsvReader& r, uint32_t i) {
  // For ab,,c the text is "abc" and ends is 2, 2, 3, so value 1 spans 2 to 2 and is empty.
  const uint32_t from = i == 0 ? 0 : r.ends[i - 1];
  return {r.text + from, r.ends[i] - from};
}

void CsvClose(CsvReader& r) {
  if (r.file != kNoFile && r.file != 0) PlatFileClose(r.file);
  EngineFree(r.block);
  EngineFree(r.text);
  EngineFree(r.ends);
  r = CsvReader{};
  r.file = kNoFile;
}

bool DetectCsv(const char* path, CsvShape* shape) {
  CsvReader r;
  if (!CsvOpen(r, path, 0)) return false;
  // Must come before the first NextByte, which moves offset on by a block.
  shape->utf8 = r.offset == 3;
  bool valid = true;
  uint32_t expect = 0;  // continuation bytes still due
  static constexpr uint8_t kSeparators[3] = {',', ';', '\t'};
  uint32_t counts[3] = {};
  bool firstLine = true, quoted = false;
  int c;
  while ((c = NextByte(r)) >= 0) {
    if (firstLine) {
      if (c == '"') quoted = !quoted;
      else if (!quoted && (c == '\r' || c == '\n')) firstLine = false;
      for (int k = 0; k < 3 && !quoted; ++k) counts[k] += c == kSeparators[k];
    }
    if (expect > 0) {
      valid = valid && (c & 0xC0) == 0x80;
      --expect;
    } else if (c >= 0x80) {
      expect = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
      // 0xC0 and 0xC1 could only begin overlong forms, so they are refused.
      valid = valid && expect != 0 && c >= 0xC2;
    }
  }
  const bool read = c == -1;
  CsvClose(r);
  // A sequence cut off by the end of the file leaves expect above 0 and is not UTF-8.
  shape->utf8 = shape->utf8 || (valid && expect == 0);
  int most = 0;
  // A strict comparison lets the earlier separator win a tie; a;b;c,d counts 1, 2, 0 and picks
  // ';'.
  for (int k = 1; k < 3; ++k)
    if (counts[k] > counts[most]) most = k;
  shape->separator = kSeparators[most];
  return read;
}
