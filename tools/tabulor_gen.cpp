// tabulor-gen: writes our sample tables through the engine, reproducibly (a
// fixed seed and a fixed header date, so regenerating gives the same bytes).
//
//   tabulor-gen samples DIR       demo.dbf with its .FPT memo, a dBase III and
//                                 a dBase IV table with .DBT memos, and broken
//                                 tables under DIR/bad/
//   tabulor-gen big FILE COUNT    a table of COUNT records without memos, for
//                                 the benchmarks
//   tabulor-gen standard FILE COUNT
//                                 a dBase III table of COUNT records of 148
//                                 bytes (C, N, D and L fields, 2 % deleted)
//                                 in the standard layout, for the benchmarks
//   tabulor-gen big-standard FILE COUNT
//                                 the same records in a dBase III table
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/date_text.h"
#include "engine/engine_heap.h"
#include "engine/field_values.h"
#include "engine/memo_file.h"
#include "engine/number_text.h"
#include "engine/table_create.h"
#include "engine/table_layout.h"

namespace {

// The header date of every generated table: 2025-06-30.
constexpr uint8_t kYear = 125, kMonth = 6, kDay = 30;

// A small deterministic generator, the same on every platform.
struct Rng {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) { return list[Below(N)]; }
};

const char* const kFirst[] = {"Anna", "Boris", "Clara", "Dmitri", "Elena", "Felix", "Greta", "Hugo",
                              "Irina", "Jonas", "Katja", "Lev", "Marta", "Nils", "Olga", "Pavel"};
const char* const kLast[] = {"Berg", "Novak", "Lindqvist", "Petrov", "Moreau", "Keller", "Hansen",
                             "Ivanova", "Costa", "Weber", "Sato", "Okafor"};
const char* const kCities[] = {"Riga", "Tallinn", "Vilnius", "Gdansk", "Turku", "Aarhus", "Bergen", "Lodz"};
const char* const kStreets[] = {"Harbour Street", "Mill Lane", "Station Road", "Church Square", "Birch Alley",
                                "Market Place", "Linden Avenue", "Quay"};
const char* const kTags[] = {"new", "vip", "late payer", "wholesale", "retail"};
const char* const kNoteTexts[] = {
    "Prefers delivery before noon.",
    "Asked for the spring catalogue.\r\nCall back in May.",
    "Invoice 2024/117 paid in two parts.",
    "Moved to a new address; see the letter of 12 March.",
};

struct FieldDef {
  const char* name;
  uint8_t type;
  uint16_t length;
  uint8_t decimals;
  uint8_t flags;
};

bool Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "tabulor-gen: %s: %s\n", path.c_str(), what);
  return false;
}

bool AddFields(DbfTable& t, const std::string& path, const std::vector<FieldDef>& defs) {
  for (const FieldDef& d : defs) {
    FieldDesc f;
    std::strncpy(f.name, d.name, 10);
    f.type = d.type;
    f.length = d.length;
    f.decimals = d.decimals;
    f.fieldFlags = d.flags;
    if (!AddFieldCopy(t, f, nullptr)) return Fail("no memory", path);
  }
  return true;
}

// A table of this system's layout (the standard one with t.layout set
// before), with the fixed header date.
bool Create(DbfTable& t, const std::string& path, uint8_t version, const std::vector<FieldDef>& defs) {
  if (!AddFields(t, path, defs)) return false;
  AddNullFlagsField(t);
  if (CreateTable(t, path.c_str(), version, nullptr) != kCreateDone) return Fail("cannot create", path);
  t.header.updateYear = kYear;
  t.header.updateMonth = kMonth;
  t.header.updateDay = kDay;
  t.headerChanged |= kHeaderCountChanged;
  return true;
}

// An empty memo file of the kind, at the name OpenMemo looks for (default
// extensions), then opened for the table.
bool CreateMemo(DbfTable& t, const std::string& tablePath, uint16_t blockSize) {
  char name[kMemoNameSize];
  std::snprintf(name, sizeof name, "%s", tablePath.c_str());
  int kind = MemoKindOfVersion(t.header.version);
  std::strcpy(name + MemoFileName(name, nullptr), kind == kMemoFoxPro ? ".FPT" : ".DBT");
  uint8_t header[512] = {};
  uint32_t next = (512 + blockSize - 1) / blockSize;
  if (kind == kMemoFoxPro) {
    header[0] = static_cast<uint8_t>(next >> 24);
    header[1] = static_cast<uint8_t>(next >> 16);
    header[2] = static_cast<uint8_t>(next >> 8);
    header[3] = static_cast<uint8_t>(next);
    header[6] = static_cast<uint8_t>(blockSize >> 8);
    header[7] = static_cast<uint8_t>(blockSize);
  } else {
    header[0] = static_cast<uint8_t>(next);
    header[1] = static_cast<uint8_t>(next >> 8);
    if (kind == kMemoDbase4) {
      header[20] = static_cast<uint8_t>(blockSize);
      header[21] = static_cast<uint8_t>(blockSize >> 8);
    }
  }
  FILE* out = std::fopen(name, "wb");
  if (out == nullptr || std::fwrite(header, 1, sizeof header, out) != sizeof header) return Fail("cannot write", name);
  std::fclose(out);
  OpenMemo(t, tablePath.c_str(), nullptr);
  return t.memoFile != kNoFile || Fail("memo file does not open", name);
}

uint8_t* FieldBytes(DbfTable& t, uint32_t index) { return t.recordBuffer + FieldAt(t, index)->offset; }

void PutLe(uint8_t* p, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void SelectField(DbfTable& t, uint32_t index) { t.currentField = FieldAt(t, index); }
void Set(DbfTable& t, uint32_t index, const char* text) {
  SelectField(t, index);
  SetFieldText(t, text);
}

void SetNull(DbfTable& t, uint32_t index) {
  const FieldDesc* f = FieldAt(t, index);
  if (t.nullFlags != nullptr && f->nullMask != 0) t.nullFlags[f->nullByte] |= f->nullMask;
}

std::string Scaled(int64_t value, uint32_t width, uint8_t decimals) {
  char out[kScaledTextSize];
  return FormatScaledNumber(out, width, value, decimals);
}

// The draws are made one statement at a time: the order in which a
// compiler evaluates function arguments or the operands of + is its own, and
// the samples must not depend on it. Day, month, year is the order the
// committed samples were drawn in.
std::string DateText(Rng& rng, int firstYear, int years) {
  const int day = 1 + static_cast<int>(rng.Below(28));
  const int month = 1 + static_cast<int>(rng.Below(12));
  const int year = firstYear + static_cast<int>(rng.Below(years));
  char out[40];
  std::snprintf(out, sizeof out, "%04d%02d%02d", year, month, day);
  return out;
}

// A T value of 8 bytes: Julian day number and milliseconds since midnight.
void PutDateTime8(uint8_t* p, Rng& rng) {
  DateTimeParts st;
  st.year = static_cast<uint16_t>(2015 + rng.Below(10));
  st.month = static_cast<uint16_t>(1 + rng.Below(12));
  st.day = static_cast<uint16_t>(1 + rng.Below(28));
  st.hour = static_cast<uint16_t>(rng.Below(24));
  st.minute = static_cast<uint16_t>(rng.Below(60));
  st.second = static_cast<uint16_t>(rng.Below(60));
  PutLe(p, DayNumber(st) + kJulianDayOffset, 4);
  PutLe(p + 4, DayMilliseconds(st), 4);
}

void PutSeconds(uint8_t* p, double seconds) {
  uint64_t bits;
  std::memcpy(&bits, &seconds, 8);
  PutLe(p, bits, 8);
}

// The last name is drawn first (see DateText).
std::string PersonName(Rng& rng) {
  const char* last = rng.Pick(kLast);
  const char* first = rng.Pick(kFirst);
  return std::string(first) + " " + last;
}

bool StoreNote(DbfTable& t, uint32_t index, const std::string& text) {
  SelectField(t, index);
  return StoreMemo(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())) ==
         kMemoDone;
}

enum Demo : uint32_t {
  kName, kCity, kQty, kAmount, kSerial, kRate, kBorn, kActive, kCode, kSeen, kPrice, kStamp, kStamp14,
  kNotes, kTag,
};

bool WriteDemo(const std::string& path, uint32_t records) {
  DbfTable t;
  const std::vector<FieldDef> defs = {
      {"NAME", 'C', 22, 0, 0},   {"CITY", 'C', 14, 0, 0},  {"QTY", 'N', 6, 0, 0},
      {"AMOUNT", 'N', 10, 2, kFieldNullable},              {"SERIAL", 'N', 8, 0, 0},
      {"RATE", 'F', 8, 3, 0},    {"BORN", 'D', 8, 0, 0},   {"ACTIVE", 'L', 1, 0, kFieldNullable},
      {"CODE", 'I', 4, 0, 0},    {"SEEN", 'B', 8, 0, 0},   {"PRICE", 'Y', 8, 0, 0},
      {"STAMP", 'T', 8, 0, 0},   {"STAMP14", 'T', 14, 0, 0}, {"NOTES", 'M', 4, 0, 0},
      {"TAG", 'V', 12, 0, kFieldNullable},
  };
  bool ok = Create(t, path, 0x30, defs) && CreateMemo(t, path, 64);
  Rng rng{20250630};
  for (uint32_t n = 1; ok && n <= records; ++n) {
    t.recordBuffer[0] = rng.Below(12) == 0 ? '*' : ' ';
    Set(t, kName, PersonName(rng).c_str());
    Set(t, kCity, rng.Pick(kCities));
    Set(t, kQty, Scaled(rng.Below(500), 6, 0).c_str());
    Set(t, kAmount, Scaled(static_cast<int64_t>(rng.Below(2000000)) - 200000, 10, 2).c_str());
    if (rng.Below(8) == 0) SetNull(t, kAmount);
    Set(t, kSerial, std::to_string(int64_t{1000000007} * n).c_str());
    Set(t, kRate, Scaled(static_cast<int64_t>(rng.Below(20000)) - 5000, 8, 3).c_str());
    Set(t, kBorn, DateText(rng, 1950, 50).c_str());
    Set(t, kActive, rng.Below(2) ? "T" : "F");
    if (rng.Below(10) == 0) SetNull(t, kActive);
    Set(t, kCode, std::to_string(static_cast<int32_t>(rng.Next()) / 1000).c_str());
    PutSeconds(FieldBytes(t, kSeen), 1.5e9 + rng.Below(250000000));
    PutLe(FieldBytes(t, kPrice), rng.Below(100000000), 8);
    PutDateTime8(FieldBytes(t, kStamp), rng);
    Set(t, kStamp14, (DateText(rng, 2020, 5) + "120000").c_str());
    SelectField(t, kNotes);
    ClearField(t);
    uint32_t tag = rng.Below(4);
    if (tag == 3) {
      Set(t, kTag, "");
      SetNull(t, kTag);
    } else {
      Set(t, kTag, rng.Pick(kTags));
    }
    ok = AppendRecord(t) == kRecordOk;
    if (ok && rng.Below(3) == 0) {
      std::string note = rng.Pick(kNoteTexts);
      if (rng.Below(5) == 0)
        for (int i = 0; i < 6; ++i) note += " Further remark " + std::to_string(i) + ".";
      ok = StoreNote(t, kNotes, note);
    }
  }
  CloseTable(t);
  return ok || Fail("write failed", path);
}

bool WriteDbase(const std::string& path, uint8_t version, uint16_t blockSize, uint32_t records, uint32_t seed) {
  DbfTable t;
  const std::vector<FieldDef> defs = {{"NAME", 'C', 24, 0, 0}, {"JOINED", 'D', 8, 0, 0},
                                      {"BALANCE", 'N', 12, 2, 0}, {"NOTE", 'M', 10, 0, 0}};
  bool memo = MemoKindOfVersion(version) >= 0;
  bool ok = Create(t, path, version, defs) && (!memo || CreateMemo(t, path, blockSize));
  Rng rng{seed};
  for (uint32_t n = 1; ok && n <= records; ++n) {
    t.recordBuffer[0] = n % 7 == 0 ? '*' : ' ';
    Set(t, 0, PersonName(rng).c_str());
    Set(t, 1, DateText(rng, 1990, 30).c_str());
    Set(t, 2, Scaled(static_cast<int64_t>(rng.Below(10000000)), 12, 2).c_str());
    SelectField(t, 3);
    ClearField(t);
    ok = AppendRecord(t) == kRecordOk;
    if (ok && memo && n % 2 == 1) {
      std::string note = rng.Pick(kNoteTexts);
      if (n % 5 == 0) note += std::string(700, '.');  // runs over several blocks
      ok = StoreNote(t, 3, note);
    }
  }
  CloseTable(t);
  return ok || Fail("write failed", path);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(in);
  }
  return bytes;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out != nullptr) std::fclose(out);
  return ok || Fail("cannot write", path);
}

// Broken tables, each made from a small good one by changing its bytes.
bool WriteBad(const std::string& dir) {
  std::string model = dir + "/model.dbf";
  if (!WriteDbase(model, 0x03, 512, 5, 7)) return false;
  std::vector<uint8_t> good = ReadAll(model);
  std::remove(model.c_str());
  uint32_t headerLength = good[8] | good[9] << 8;
  uint32_t recordLength = good[10] | good[11] << 8;

  std::vector<uint8_t> cut(good.begin(), good.begin() + 20);
  std::vector<uint8_t> noTerminator = good;
  noTerminator[headerLength - 1] = 'X';
  std::vector<uint8_t> zeroLength = good;
  zeroLength[10] = zeroLength[11] = 0;
  std::vector<uint8_t> pastRecord = good;
  pastRecord[10] = static_cast<uint8_t>(recordLength - 1);
  pastRecord[11] = static_cast<uint8_t>((recordLength - 1) >> 8);
  bool ok = WriteAll(dir + "/cut_header.dbf", cut) && WriteAll(dir + "/no_terminator.dbf", noTerminator) &&
            WriteAll(dir + "/record_length_0.dbf", zeroLength) &&
            WriteAll(dir + "/fields_past_record.dbf", pastRecord);

  // A good FoxPro table whose second record points past its memo file.
  std::string memoPast = dir + "/memo_past_end.dbf";
  ok = ok && WriteDbase(memoPast, 0x30, 64, 3, 9);
  std::vector<uint8_t> bytes = ReadAll(memoPast);
  uint32_t at = (bytes[8] | bytes[9] << 8) + (bytes[10] | bytes[11] << 8) + 1 + 24 + 8 + 12;
  PutLe(&bytes[at], 100000, 8);
  return ok && WriteAll(memoPast, bytes);
}

bool WriteSamples(const std::string& dir) {
  std::filesystem::create_directories(dir + "/bad");
  return WriteDemo(dir + "/demo.dbf", 300) && WriteDbase(dir + "/dbase3.dbf", 0x83, 512, 24, 3) &&
         WriteDbase(dir + "/dbase4.dbf", 0x8B, 256, 24, 4) && WriteBad(dir + "/bad");
}

// The benchmark table: the demo's scalar fields, no memo, every 50th record
// deleted; standard: a dBase III table of the same records (blank-padded C,
// the numbers as text).
bool WriteBig(const std::string& path, uint32_t records, bool standard) {
  DbfTable t;
  const std::vector<FieldDef> system = {
      {"NAME", 'C', 22, 0, 0}, {"CITY", 'C', 14, 0, 0}, {"QTY", 'N', 6, 0, 0},  {"AMOUNT", 'N', 10, 2, 0},
      {"SERIAL", 'N', 8, 0, 0}, {"BORN", 'D', 8, 0, 0},  {"ACTIVE", 'L', 1, 0, 0}, {"CODE", 'I', 4, 0, 0},
      {"SEEN", 'B', 8, 0, 0},   {"PRICE", 'Y', 8, 0, 0},
  };
  const std::vector<FieldDef> dbase3 = {
      {"NAME", 'C', 22, 0, 0},   {"CITY", 'C', 14, 0, 0}, {"QTY", 'N', 6, 0, 0},    {"AMOUNT", 'N', 10, 2, 0},
      {"SERIAL", 'N', 10, 0, 0}, {"BORN", 'D', 8, 0, 0},  {"ACTIVE", 'L', 1, 0, 0}, {"CODE", 'N', 11, 0, 0},
      {"PRICE", 'N', 12, 4, 0},
  };
  if (standard) t.layout = kLayoutStandard;
  bool ok = Create(t, path, standard ? 0x03 : 0x30, standard ? dbase3 : system);
  Rng rng{1000000};
  for (uint32_t n = 1; ok && n <= records; ++n) {
    t.recordBuffer[0] = n % 50 == 0 ? '*' : ' ';
    Set(t, 0, PersonName(rng).c_str());
    Set(t, 1, rng.Pick(kCities));
    Set(t, 2, Scaled(rng.Below(500), 6, 0).c_str());
    Set(t, 3, Scaled(rng.Below(2000000), 10, 2).c_str());
    if (standard) Set(t, 4, Scaled(n, 10, 0).c_str());
    else PutLe(FieldBytes(t, 4), n, 8);
    Set(t, 5, DateText(rng, 1950, 50).c_str());
    Set(t, 6, n % 2 ? "T" : "F");
    if (standard) {
      Set(t, 7, Scaled(static_cast<int32_t>(rng.Next()), 11, 0).c_str());
      Set(t, 8, Scaled(rng.Below(100000000), 12, 4).c_str());
    } else {
      PutLe(FieldBytes(t, 7), rng.Next(), 4);
      PutSeconds(FieldBytes(t, 8), 1.5e9 + rng.Below(250000000));
      PutLe(FieldBytes(t, 9), rng.Below(100000000), 8);
    }
    ok = AppendRecord(t) == kRecordOk;
  }
  CloseTable(t);
  return ok || Fail("write failed", path);
}

// The benchmark table other programs read too: dBase III, every field in
// its standard form.
bool WriteStandard(const std::string& path, uint32_t records) {
  DbfTable t;
  t.layout = kLayoutStandard;
  const std::vector<FieldDef> defs = {
      {"NAME", 'C', 30, 0, 0},  {"CITY", 'C', 20, 0, 0},   {"STREET", 'C', 40, 0, 0},
      {"TAG", 'C', 20, 0, 0},   {"QTY", 'N', 6, 0, 0},     {"AMOUNT", 'N', 12, 2, 0},
      {"SERIAL", 'N', 10, 0, 0}, {"BORN", 'D', 8, 0, 0},   {"ACTIVE", 'L', 1, 0, 0},
  };
  bool ok = Create(t, path, 0x03, defs);
  Rng rng{148};
  for (uint32_t n = 1; ok && n <= records; ++n) {
    t.recordBuffer[0] = n % 50 == 0 ? '*' : ' ';
    Set(t, 0, PersonName(rng).c_str());
    Set(t, 1, rng.Pick(kCities));
    const uint32_t house = 1 + rng.Below(200);
    Set(t, 2, (std::to_string(house) + " " + rng.Pick(kStreets)).c_str());
    Set(t, 3, rng.Pick(kTags));
    Set(t, 4, Scaled(rng.Below(500), 6, 0).c_str());
    Set(t, 5, Scaled(rng.Below(200000000), 12, 2).c_str());
    Set(t, 6, std::to_string(n).c_str());
    Set(t, 7, DateText(rng, 1950, 50).c_str());
    Set(t, 8, n % 2 ? "T" : "F");
    ok = AppendRecord(t) == kRecordOk;
  }
  CloseTable(t);
  return ok || Fail("write failed", path);
}

}  // namespace

int main(int argc, char** argv) {
  PlatHeap heap = PlatHeapCreate(0x20000);
  SetEngineHeap(heap);
  bool ok;
  if (argc == 3 && std::strcmp(argv[1], "samples") == 0) {
    ok = WriteSamples(argv[2]);
  } else if (argc == 4 && std::strcmp(argv[1], "big") == 0) {
    ok = WriteBig(argv[2], static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)), false);
  } else if (argc == 4 && std::strcmp(argv[1], "big-standard") == 0) {
    ok = WriteBig(argv[2], static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)), true);
  } else if (argc == 4 && std::strcmp(argv[1], "standard") == 0) {
    ok = WriteStandard(argv[2], static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  } else {
    std::fprintf(stderr, "usage: tabulor-gen samples DIR | tabulor-gen big|big-standard|standard FILE COUNT\n");
    ok = false;
  }
  SetEngineHeap(nullptr);
  PlatHeapDestroy(heap);
  return ok ? 0 : 1;
}
