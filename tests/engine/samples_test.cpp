// The sample tables of examples/ against facts written here by hand from how
// tabulor-gen builds them: the header lengths summed from its field lists,
// the record values its seeded generator draws (worked out apart from the
// engine), the deletion flags, memo texts, null and length bits it sets. The
// dump goldens beside the samples are regression pins that a regeneration
// rewrites; these facts are not, so a reader or writer fault that changes
// what the samples hold fails here even after `ninja examples`.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine_test.h"

namespace {

using Samples = EngineTest;

std::string Sample(const char* name) { return std::string(TABULOR_EXAMPLES_DIR) + "/" + name; }

struct HeaderFacts {
  const char* table;
  uint8_t version;
  uint32_t records;
  uint16_t headerLength;  // 32 + 32 per field (_NullFlags too) + the tail
  uint16_t recordLength;  // 1 + the field lengths
  uint32_t fields;
  int memoKind;
  uint32_t blockSize;
};

// One field of one record as FieldText shows it (null check on), or, for the
// types shown as stored in binary, as raw bytes.
struct ValueFact {
  const char* table;
  uint32_t record;
  uint32_t field;  // 0-based
  std::string text;
};

struct MemoFact {
  const char* table;
  uint32_t record;
  uint32_t field;
  int code;
  std::string text;
};

// The 0x30 back-link area makes the demo's tail 264 bytes; dBase tables end
// their descriptors with the single terminator.
const HeaderFacts kHeaders[] = {
    {"demo.dbf", 0x30, 300, 32 + 16 * 32 + 264, 1 + 22 + 14 + 6 + 10 + 8 + 8 + 8 + 1 + 4 + 8 + 8 + 8 + 14 + 4 + 12 + 1,
     16, kMemoFoxPro, 64},
    {"dbase3.dbf", 0x83, 24, 32 + 4 * 32 + 1, 1 + 24 + 8 + 12 + 10, 4, kMemoDbase3, 512},
    {"dbase4.dbf", 0x8B, 24, 32 + 4 * 32 + 1, 1 + 24 + 8 + 12 + 10, 4, kMemoDbase4, 256},
    {"bad/memo_past_end.dbf", 0x30, 3, 32 + 4 * 32 + 264, 1 + 24 + 8 + 12 + 10, 4, kMemoFoxPro, 64},
};

// The demo's fields: 0 NAME C, 1 CITY C, 2 QTY N, 3 AMOUNT N 10.2 nullable,
// 4 SERIAL N 8 (binary), 5 RATE F, 6 BORN D, 7 ACTIVE L nullable, 8 CODE I,
// 9 SEEN B, 10 PRICE Y, 11 STAMP T 8, 12 STAMP14 T 14, 13 NOTES M, 14 TAG V
// nullable, 15 _NullFlags (bits: AMOUNT null 01, ACTIVE null 02, TAG length
// 04, TAG null 08).
const ValueFact kValues[] = {
    {"demo.dbf", 1, 0, "Dmitri Keller"},
    {"demo.dbf", 1, 1, "Lodz"},
    {"demo.dbf", 1, 2, "    11"},
    {"demo.dbf", 1, 3, "  11051.63"},
    {"demo.dbf", 1, 4, "         1000000007"},  // 1000000007 × record number
    {"demo.dbf", 2, 4, "         2000000014"},
    {"demo.dbf", 1, 5, "   2.492"},
    {"demo.dbf", 1, 6, "19990825"},
    {"demo.dbf", 1, 7, "F"},
    {"demo.dbf", 2, 7, "Null"},
    {"demo.dbf", 3, 7, "T"},
    {"demo.dbf", 1, 8, "    1492262"},
    {"demo.dbf", 1, 9, "2023-05-30 20:03:14"},  // 1685476994 seconds
    {"demo.dbf", 1, 12, "20220818120000"},
    {"demo.dbf", 1, 14, "Null"},
    {"demo.dbf", 3, 14, "new"},  // the last byte counts the bytes in use: 3
    {"demo.dbf", 7, 3, "Null"},
    {"demo.dbf", 2, 1, "Tallinn"},
    {"demo.dbf", 2, 0, "Nils Okafor"},
    {"dbase3.dbf", 1, 0, "Lev Okafor"},
    {"dbase3.dbf", 1, 1, "20141128"},
    {"dbase3.dbf", 1, 2, "    56456.03"},
    {"dbase3.dbf", 2, 0, "Jonas Keller"},
    {"dbase4.dbf", 1, 0, "Marta Lindqvist"},
    {"dbase4.dbf", 1, 1, "19951223"},
    {"dbase4.dbf", 1, 2, "    60485.07"},
    {"bad/memo_past_end.dbf", 1, 0, "Boris Okafor"},
};

// Raw field bytes of the types shown as stored.
const ValueFact kRawValues[] = {
    // Y: 62387703 units, signed 64-bit little-endian.
    {"demo.dbf", 1, 10, std::string("\xF7\xF5\xB7\x03\x00\x00\x00\x00", 8)},
    // T 8: Julian day 2458106 (2017-12-18), 11888000 ms (03:18:08).
    {"demo.dbf", 1, 11, std::string("\xFA\x81\x25\x00\x80\x65\xB5\x00", 8)},
    // _NullFlags: TAG null with its length bit; then ACTIVE null; then none.
    {"demo.dbf", 1, 15, "\x0C"},
    {"demo.dbf", 2, 15, "\x06"},
    {"demo.dbf", 3, 15, "\x04"},
};

const std::string kDots(700, '.');
const MemoFact kMemos[] = {
    {"demo.dbf", 1, 13, kMemoNoBlock, ""},
    {"demo.dbf", 3, 13, kMemoDone, "Asked for the spring catalogue.\r\nCall back in May."},
    {"demo.dbf", 6, 13, kMemoDone,
     "Prefers delivery before noon. Further remark 0. Further remark 1. Further remark 2. Further remark 3. "
     "Further remark 4. Further remark 5."},
    {"dbase3.dbf", 1, 3, kMemoDone, "Moved to a new address; see the letter of 12 March."},
    {"dbase3.dbf", 2, 3, kMemoNoBlock, ""},
    {"dbase3.dbf", 5, 3, kMemoDone, "Moved to a new address; see the letter of 12 March." + kDots},
    {"dbase4.dbf", 1, 3, kMemoDone, "Asked for the spring catalogue.\r\nCall back in May."},
    {"bad/memo_past_end.dbf", 1, 3, kMemoDone, "Prefers delivery before noon."},
    {"bad/memo_past_end.dbf", 2, 3, kMemoBad, ""},
};

// Every seventh record of the dBase samples is deleted; the demo's flags
// come from its generator.
const struct {
  const char* table;
  uint32_t record;
  uint8_t flag;
} kFlags[] = {
    {"dbase3.dbf", 6, ' '}, {"dbase3.dbf", 7, '*'}, {"dbase3.dbf", 14, '*'}, {"dbase4.dbf", 21, '*'},
    {"demo.dbf", 4, ' '},   {"demo.dbf", 5, '*'},
};

class SampleReader {
 public:
  explicit SampleReader(const char* name) {
    const std::string path = Sample(name);
    code = OpenTable(table, path.c_str(), 1);
    if (!OpenFailed(code)) OpenMemo(table, path.c_str(), nullptr);
  }
  ~SampleReader() { CloseTable(table); }
  DbfTable table;
  int code = -1;
};

std::string TextOf(DbfTable& t, uint32_t field) {
  t.currentField = FieldAt(t, field);
  char text[kFieldTextSize];
  return std::string(text, FieldText(t, text, true));
}

std::string RawOf(const DbfTable& t, uint32_t field) {
  const FieldDesc* f = FieldAt(t, field);
  return std::string(reinterpret_cast<const char*>(t.recordBuffer + f->offset), f->length);
}

TEST_F(Samples, HeadersAsTheGeneratorBuildsThem) {
  for (const auto& h : kHeaders) {
    SampleReader r(h.table);
    ASSERT_EQ(r.code, kOpenReadOnly) << h.table;
    const DbfHeader& got = r.table.header;
    EXPECT_EQ(got.version, h.version) << h.table;
    EXPECT_EQ(got.updateYear, 125) << h.table;  // 2025-06-30
    EXPECT_EQ(got.updateMonth, 6) << h.table;
    EXPECT_EQ(got.updateDay, 30) << h.table;
    EXPECT_EQ(got.recordCount, h.records) << h.table;
    EXPECT_EQ(got.headerLength, h.headerLength) << h.table;
    EXPECT_EQ(got.recordLength, h.recordLength) << h.table;
    EXPECT_EQ(r.table.fieldCount, h.fields) << h.table;
    EXPECT_NE(r.table.memoFile, kNoFile) << h.table;
    EXPECT_EQ(r.table.memoKind, h.memoKind) << h.table;
    EXPECT_EQ(r.table.memoBlockSize, h.blockSize) << h.table;
  }
}

TEST_F(Samples, RecordValuesAsTheGeneratorDrewThem) {
  const auto check = [](const auto& facts, bool raw) {
    for (const ValueFact& v : facts) {
      SampleReader r(v.table);
      ASSERT_FALSE(OpenFailed(r.code)) << v.table;
      ASSERT_EQ(ReadRecord(r.table, v.record), kRecordOk) << v.table << " " << v.record;
      EXPECT_EQ(raw ? RawOf(r.table, v.field) : TextOf(r.table, v.field), v.text)
          << v.table << " record " << v.record << " field " << v.field;
    }
  };
  check(kValues, false);
  check(kRawValues, true);
  for (const auto& f : kFlags) {
    SampleReader r(f.table);
    ASSERT_EQ(ReadRecord(r.table, f.record), kRecordOk) << f.table << " " << f.record;
    EXPECT_EQ(r.table.recordBuffer[0], f.flag) << f.table << " record " << f.record;
  }
}

TEST_F(Samples, MemoTextsAsTheGeneratorStoredThem) {
  const std::string out = Path("memo.txt");
  for (const auto& m : kMemos) {
    SampleReader r(m.table);
    ASSERT_EQ(ReadRecord(r.table, m.record), kRecordOk) << m.table << " " << m.record;
    r.table.currentField = FieldAt(r.table, m.field);
    uint32_t block = 0;
    EXPECT_EQ(ExportMemo(r.table, out.c_str(), &block), m.code) << m.table << " record " << m.record;
    if (m.code != kMemoDone) continue;
    const Bytes text = Contents(out);
    EXPECT_EQ(std::string(text.begin(), text.end()), m.text) << m.table << " record " << m.record;
    std::remove(out.c_str());
  }
}

// The broken samples, each made from a good table by one change of its bytes.
TEST_F(Samples, BrokenTablesAreRefused) {
  for (const char* name : {"bad/cut_header.dbf", "bad/no_terminator.dbf", "bad/record_length_0.dbf"}) {
    SampleReader r(name);
    EXPECT_EQ(r.code, kOpenBadTable) << name;
  }
  // Read completely, but no layout's lengths give the record length.
  EXPECT_EQ(SampleReader("bad/fields_past_record.dbf").code, kOpenNoLayout);
}

}  // namespace
