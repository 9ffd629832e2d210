// Table and memo file bytes built in code, field by field, for fixtures of
// every suite: a TableSpec lists the header values and the descriptors, and
// RecordBytes builds one record in the stored forms (C with its count bytes,
// binary I/M/B/Y/N8 values, text). Lengths, offsets and counts are computed
// unless a test overrides them to make a broken table.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct FieldSpec {
  std::string name;
  char type;
  uint16_t length;
  uint8_t decimals = 0;
  uint8_t flags = 0;  // 0x01 system, 0x02 nullable, 0x04 binary
};

// A _NullFlags field of the given length (type '0', flags 0x05).
FieldSpec NullFlagsSpec(uint16_t length);

struct TableSpec {
  uint8_t version = 0x30;
  uint8_t updateYear = 124, updateMonth = 1, updateDay = 31;
  std::vector<FieldSpec> fields;
  Bytes tail = {0x0D};          // the header tail, terminator first
  std::vector<Bytes> records;   // whole records, deletion flag first
  uint8_t tableFlags = 0;
  uint8_t reserved[16] = {};    // header bytes 12-27
  uint8_t codePageMark = 0;     // header byte 29
  // Descriptors in the standard layout: length at 16 (a C field's high byte
  // at 17), decimals at 17, flags at 18.
  bool standard = false;
  // Set to write other values than the computed ones.
  std::optional<uint32_t> recordCount;
  std::optional<uint16_t> headerLength;
  std::optional<uint16_t> recordLength;
};

uint16_t ComputedRecordLength(const TableSpec& spec);
uint16_t ComputedHeaderLength(const TableSpec& spec);
// Header, descriptors, tail, records; no end-of-file byte.
Bytes TableBytes(const TableSpec& spec);

// UTF-8 text in a single-byte code page, or as it is for kPlatUtf8CodePage;
// a character the page lacks becomes '?' (the test then sees it).
std::string InCodePage(int page, std::string_view utf8);

// One record in the stored forms, built left to right.
class RecordBytes {
 public:
  RecordBytes() : bytes_{' '} {}
  RecordBytes& Deleted() { bytes_[0] = '*'; return *this; }
  // Text padded with blanks to length (cut when longer).
  RecordBytes& Text(std::string_view text, uint16_t length);
  // A C field: big-endian count, the text, blanks.
  RecordBytes& CText(std::string_view text, uint16_t length);
  RecordBytes& I32(int32_t v) { return Le(static_cast<uint32_t>(v), 4); }
  RecordBytes& I64(int64_t v) { return Le(static_cast<uint64_t>(v), 8); }
  RecordBytes& F64(double v);
  RecordBytes& Fill(uint16_t length, uint8_t byte) { bytes_.insert(bytes_.end(), length, byte); return *this; }
  RecordBytes& Raw(std::initializer_list<uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes); return *this; }
  RecordBytes& Le(uint64_t v, int width);
  operator Bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A memo file of one kind (0 dBase III, 1 dBase IV, 2 FoxPro) with a 512-byte
// header block and a correct next-free counter.
class MemoBytes {
 public:
  MemoBytes(int kind, uint16_t blockSize);
  // Appends a memo in the kind's layout; answers its block number.
  uint32_t Add(std::string_view text);
  // Appends raw bytes as a memo starting at a fresh block.
  uint32_t AddRaw(const Bytes& bytes);
  // Overwrites the next-free counter.
  void SetNextFree(uint32_t block);
  const Bytes& bytes() const { return bytes_; }

 private:
  int kind_;
  uint16_t blockSize_;
  Bytes bytes_;
};
