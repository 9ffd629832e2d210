// Hostile tables, one row each: every one is answered with its open code,
// the records that are there and the memo code of record 1's memo, without a
// crash, within 100 ms, and with the engine asking its heap for less than
// twice the files' size plus a constant. Files live on the in-memory volume
// unless the row needs the disk (a sparse file, a file changed while open,
// the file system's folders, FIFOs and devices).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine_test.h"
#include "memory_volume.h"

namespace {

// The record buffer and the header tail copy (each bounded by a 16-bit
// length) and one memo block buffer (a 16-bit block size).
constexpr size_t kMemoryConstant = 3 * 65536 + 16384;
constexpr auto kTimeLimit = std::chrono::milliseconds(100);
// The walk reads at most this many records; the last one is read as well.
constexpr uint32_t kWalkLimit = 1000;
constexpr int kNoMemoField = -1;

class HostileTables : public EngineTest {
 public:
  using EngineTest::Path;
  using EngineTest::Put;
};

// Where a row's files are made.
class Site {
 public:
  Site(HostileTables& test, bool onDisk) : test_(test) {
    if (!onDisk) volume_.emplace();
  }
  // Writes a file; answers its path.
  std::string Put(const std::string& name, const Bytes& bytes) {
    size_ += bytes.size();
    if (!volume_) return test_.Put(name, bytes);
    volume_->Put(name, bytes);
    return name;
  }
  std::string Path(const std::string& name) const { return volume_ ? name : test_.Path(name); }
  void Count(uint64_t bytes) { size_ += bytes; }
  uint64_t size() const { return size_; }

 private:
  HostileTables& test_;
  std::optional<MemoryVolume> volume_;
  uint64_t size_ = 0;
};

struct Hostile {
  const char* what;
  bool onDisk;
  std::function<std::string(Site&)> make;  // answers the table's path
  int open;                                // OpenTable's code
  uint32_t readable;                       // records the walk reads
  int last;                                // ReadRecord of the last record number
  int memo;                                // ExportMemo of record 1's first memo field
  // After the open; a redraw of the grid refreshes the file the same way.
  std::function<void(const std::string&)> whileOpen = nullptr;
};

// A FoxPro table of three records with a 4-byte memo field holding blocks.
TableSpec MemoTable(uint8_t version, std::initializer_list<uint32_t> blocks) {
  TableSpec spec;
  spec.version = version;
  spec.fields = {{"NOTE", 'M', 4}, {"NAME", 'C', 6}};
  for (uint32_t b : blocks) spec.records.push_back(RecordBytes().I32(static_cast<int32_t>(b)).CText("x", 6));
  return spec;
}

TableSpec Plain(uint32_t records = 3) {
  TableSpec spec;
  spec.version = 0x03;
  spec.fields = {{"ID", 'N', 4}, {"NAME", 'C', 8}};
  for (uint32_t i = 1; i <= records; ++i)
    spec.records.push_back(RecordBytes().Text(std::to_string(i), 4).CText("r", 8));
  return spec;
}

// A plain table changed by change.
std::function<std::string(Site&)> Table(std::function<void(TableSpec&)> change) {
  return [change](Site& site) {
    TableSpec spec = Plain();
    change(spec);
    return site.Put("t.dbf", TableBytes(spec));
  };
}

// A memo table of version with memo as the memo file (named by kind).
std::function<std::string(Site&)> WithMemo(uint8_t version, std::function<Bytes(uint32_t*)> memo) {
  return [version, memo](Site& site) {
    uint32_t block = 0;
    Bytes memoBytes = memo(&block);
    site.Put(version == 0x30 ? "t.FPT" : "t.DBT", memoBytes);
    return site.Put("t.dbf", TableBytes(MemoTable(version, {block, block, 0})));
  };
}

// A memo file whose first memo the caller builds; *block is where it starts.
std::function<Bytes(uint32_t*)> Memo(int kind, uint16_t blockSize, std::function<void(Bytes&, uint32_t)> change) {
  return [=](uint32_t* block) {
    MemoBytes memo(kind, blockSize);
    *block = memo.Add("some memo text");
    Bytes bytes = memo.bytes();
    change(bytes, *block * (kind == 0 ? 512u : blockSize));
    return bytes;
  };
}

void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

TEST_F(HostileTables, EachIsAnsweredWithItsCode) {
  constexpr int ok = kOpenReadWrite, bad = kOpenBadTable, unexplained = kOpenNoLayout;
  constexpr int got = kRecordOk, io = kRecordIoError, none = kRecordNone;
  const Hostile cases[] = {
      {"header length below the descriptors", false,
       Table([](TableSpec& s) { s.headerLength = 80; }), bad, 0, none, kNoMemoField},
      {"record length 0", false, Table([](TableSpec& s) { s.recordLength = 0; }), bad, 0, none, kNoMemoField},
      {"record length 1 under its fields", false, Table([](TableSpec& s) { s.recordLength = 1; }), unexplained, 0,
       none, kNoMemoField},
      {"record length 1 without fields", false,
       Table([](TableSpec& s) {
         s.fields = {};
         s.tail = Bytes(40, 0x0D);
         s.records = {Bytes{' '}, Bytes{'*'}};
       }),
       ok, 2, got, kNoMemoField},
      {"record length 65535", false,
       Table([](TableSpec& s) {
         s.recordLength = 65535;
         s.records = {Bytes(65535, ' ')};
       }),
       ok, 1, got, kNoMemoField},
      {"record length 65535, no record in the file", false,
       Table([](TableSpec& s) {
         s.recordLength = 65535;
         s.records = {};
         s.recordCount = 1;
       }),
       ok, 0, none, kNoMemoField},
      {"record length smaller than its fields", false, Table([](TableSpec& s) { s.recordLength = 12; }), unexplained,
       0, none, kNoMemoField},
      {"record count far beyond the file", false, Table([](TableSpec& s) { s.recordCount = 3000000000u; }),
       ok, 3, got, kNoMemoField},
      {"descriptors running past the header length", false,
       Table([](TableSpec& s) { s.headerLength = 66; }), bad, 0, none, kNoMemoField},
      {"no terminator", false,
       Table([](TableSpec& s) {
         s.tail = {'x'};
         s.records = {};
       }),
       bad, 0, none, kNoMemoField},
      {"an extra byte after the terminator", false, Table([](TableSpec& s) { s.tail = {0x0D, 0x00}; }), ok, 3,
       got, kNoMemoField},
      {"field lengths 0 of every type", false,
       Table([](TableSpec& s) {
         s.version = 0x30;
         s.fields.clear();
         for (char type : std::string("CNFDLMIBYTVQGPW0@+"))
           s.fields.push_back({std::string("F") + type, type, 0});
         s.fields.push_back({"LAST", 'C', 3});
         s.records = {RecordBytes().CText("a", 3), RecordBytes().CText("b", 3)};
       }),
       ok, 2, got, kMemoNoFile},
      {"2000 fields", false,
       Table([](TableSpec& s) {
         s.fields.clear();
         for (int i = 0; i < 2000; ++i) s.fields.push_back({"F" + std::to_string(i), 'C', 1});
         s.records = {RecordBytes().Fill(2000, 'x')};
       }),
       ok, 1, got, kNoMemoField},
      {"names without NUL", false,
       Table([](TableSpec& s) {
         s.fields = {{"ABCDEFGHIJK", 'N', 4}, {"LMNOPQRSTUV", 'C', 8}};
       }),
       ok, 3, got, kNoMemoField},
      {"memo block size 0", false,
       WithMemo(0x30, Memo(2, 64, [](Bytes& b, uint32_t) { b[6] = b[7] = 0; })), ok, 3, got, kMemoBad},
      {"memo block size 1", false,
       WithMemo(0x30, Memo(2, 64, [](Bytes& b, uint32_t) {
         b[6] = 0;
         b[7] = 1;
       })), ok, 3, got, kMemoBad},
      {"dBase IV memo block size 1", false,
       WithMemo(0x8B, Memo(1, 64, [](Bytes& b, uint32_t) {
         b[20] = 1;
         b[21] = 0;
       })), ok, 3, got, kMemoBad},
      {"memo block past the memo file", false,
       [](Site& site) {
         site.Put("t.FPT", MemoBytes(2, 64).bytes());
         return site.Put("t.dbf", TableBytes(MemoTable(0x30, {100, 0xFFFFFFFFu, 0})));
       },
       ok, 3, got, kMemoBad},
      {"memo block inside the memo header", false,
       [](Site& site) {
         MemoBytes memo(2, 64);
         Bytes bytes = memo.bytes();
         PutBe32(bytes, 64 + 4, 3);  // block 1 would read "3 bytes" from the header
         site.Put("t.FPT", bytes);
         return site.Put("t.dbf", TableBytes(MemoTable(0x30, {1, 7, 0})));
       },
       ok, 3, got, kMemoBad},
      {"memo length near 4 GiB", false,
       WithMemo(0x30, Memo(2, 64, [](Bytes& b, uint32_t at) { PutBe32(b, at + 4, 0xFFFFFFF8u); })), ok, 3,
       got, kMemoBad},
      {"dBase IV memo length below its header", false,
       WithMemo(0x8B, Memo(1, 512, [](Bytes& b, uint32_t at) {
         b[at + 4] = 7;
         b[at + 5] = b[at + 6] = b[at + 7] = 0;
       })),
       ok, 3, got, kMemoBad},
      {"dBase III memo without 0x1A", false,
       WithMemo(0x83, Memo(0, 512, [](Bytes& b, uint32_t at) {
         for (size_t i = at; i < b.size(); ++i)
           if (b[i] == 0x1A) b[i] = 'z';
       })),
       ok, 3, got, kMemoBad},
      {"dBase III memo ended in a last block cut short", false,
       WithMemo(0x83, Memo(0, 512, [](Bytes& b, uint32_t at) {
         b.resize(at + 700);
         std::memset(b.data() + at, 'y', 699);
         b[at + 699] = 0x1A;
       })),
       ok, 3, got, kMemoDone},
      {"FPT memo running exactly to the end of the file", false,
       WithMemo(0x30, Memo(2, 64, [](Bytes& b, uint32_t at) { PutBe32(b, at + 4, static_cast<uint32_t>(b.size() - at - 8)); })),
       ok, 3, got, kMemoDone},
      {"FPT memo running one byte past the end of the file", false,
       WithMemo(0x30, Memo(2, 64, [](Bytes& b, uint32_t at) { PutBe32(b, at + 4, static_cast<uint32_t>(b.size() - at - 7)); })),
       ok, 3, got, kMemoBad},
      {"memo file shorter than 512 bytes", false,
       WithMemo(0x30, Memo(2, 64, [](Bytes& b, uint32_t) { b.resize(511); })), ok, 3, got, kMemoNoFile},
      {"2^32 - 1 records on a sparse file", true,
       [](Site& site) {
         TableSpec spec = Plain(1);
         spec.recordCount = UINT32_MAX;
         const std::string path = site.Put("t.dbf", TableBytes(spec));
         const uint64_t size = 97 + uint64_t{UINT32_MAX} * 13;
         // Some file systems (wine's among them) make a sparse file only as
         // large as the disk's free space: then the row has no table to read.
         std::error_code failed;
         std::filesystem::resize_file(path, size, failed);
         if (failed) return std::string();
         site.Count(size);
         return path;
       },
       ok, kWalkLimit, got, kNoMemoField},
      {"file that shrinks while open", true, Table([](TableSpec&) {}), ok, 1, io, kNoMemoField,
       [](const std::string& path) { std::filesystem::resize_file(path, 97 + 13 + 5); }},
      {"file that grows while open", true, Table([](TableSpec&) {}), ok, 3, got, kNoMemoField,
       [](const std::string& path) { std::filesystem::resize_file(path, 97 + 13 * 10); }},
#if defined(_WIN32)
      // Folders, FIFOs and devices as tables are the POSIX file layer's to refuse.
#else
      {"a folder", true, [](Site& site) { return site.Path(""); }, kOpenNoFile, 0, none, kNoMemoField},
      {"a FIFO", true,
       [](Site& site) {
         const std::string path = site.Path("fifo.dbf");
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
       },
       kOpenNoFile, 0, none, kNoMemoField},
      {"/dev/zero", true, [](Site&) { return std::string("/dev/zero"); }, bad, 0, none, kNoMemoField},
#endif
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    Site site(*this, c.onDisk);
    const std::string path = c.make(site);
    if (path.empty()) {
      std::printf("[ skipped  ] %s: no room on the disk for the file\n", c.what);
      continue;
    }
    SetEngineHeap(heap);  // counts from here
    const auto start = std::chrono::steady_clock::now();

    const int open = OpenTable(table, path.c_str(), 1);
    EXPECT_EQ(open & ~kOpenReadOnly, c.open);
    uint32_t readable = 0;
    int last = kRecordNone;
    int memo = kNoMemoField;
    if (!OpenFailed(open)) {
      if (c.whileOpen) {
        c.whileOpen(path);
        PlatFileRefresh(table.file);
      }
      OpenMemo(table, path.c_str(), nullptr);
      char text[kFieldTextSize];
      const std::string out = site.Path("memo.out");
      const uint32_t walk = table.header.recordCount < kWalkLimit ? table.header.recordCount : kWalkLimit;
      for (uint32_t n = 1; n <= walk && ReadRecord(table, n) == kRecordOk; ++n) {
        ++readable;
        for (table.currentField = table.firstField; table.currentField; table.currentField = table.currentField->next) {
          const uint32_t length = FieldText(table, text, true);
          EXPECT_EQ(length, std::strlen(text));
          if (table.currentField->type != 'M') continue;
          const int code = ExportMemo(table, out.c_str(), nullptr);
          if (n == 1 && memo == kNoMemoField) memo = code;
          PlatFileDelete(out.c_str());
        }
      }
      last = ReadRecord(table, table.header.recordCount);
    }
    CloseTable(table);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(readable, c.readable);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(memo, c.memo);
    EXPECT_LT(took, kTimeLimit);
    EXPECT_LT(EngineBytesTaken(), 2 * site.size() + kMemoryConstant);
  }
}

}  // namespace
